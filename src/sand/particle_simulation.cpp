#include "sand/particle_simulation.hpp"

#include "catalogue/move_draw.hpp"
#include "step/heat.hpp"
#include "step/mechanisms.hpp"
#include "step/moves.hpp"
#include "step/natural_flow.hpp"
#include "step/natural_heat.hpp"
#include "step/rings.hpp"
#include "step/sweep_block.hpp"
#include "tunables/tunables.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace step;

ParticleSimulation::ParticleSimulation(sf::Vector2i size)
    : ParticleSimulation(size, builtin_catalogue()) {}

ParticleSimulation::ParticleSimulation(sf::Vector2i size,
                                       std::shared_ptr<const Catalogue> catalogue)
    : size(size),
      catalogue(std::move(catalogue)),
      geometry(size),
      cell_px(static_cast<std::uint16_t>(geometry.cell_px())),
      gap(static_cast<std::uint16_t>(geometry.gap())),
      special_order((active_materials.size() + 1) * static_cast<std::size_t>(size.x)) {
    const int len = size.x * size.y;
    particle_layers.resize(static_cast<std::size_t>(len));
    for (int index = 0; index < len; ++index) {
        Particle particle;
        particle.temp = tunables.room_temperature;
        particle.material = MaterialID::Air;
        particle_layers[static_cast<std::size_t>(index)] = particle;
    }
}

ParticleSimulation::ParticleSimulation(sf::Vector2i size, std::vector<Particle> cells,
                                       std::uint64_t step_count,
                                       std::shared_ptr<const Catalogue> catalogue)
    : size(size),
      particle_layers(std::move(cells)),
      catalogue(std::move(catalogue)),
      geometry(size),
      cell_px(static_cast<std::uint16_t>(geometry.cell_px())),
      gap(static_cast<std::uint16_t>(geometry.gap())),
      step_count(step_count),
      special_order((active_materials.size() + 1) * static_cast<std::size_t>(size.x)) {
    for (Particle& particle : particle_layers) {
        particle.moved = false;
    }
}

int ParticleSimulation::get_index(sf::Vector2i position) const {
    if (position.x < 0 || position.x >= size.x || position.y < 0 || position.y >= size.y) {
        return -1;
    }
    return position.y * size.x + position.x;
}

sf::Vector2i ParticleSimulation::get_coordinate(int index) const {
    if (index < 0 || index >= size.x * size.y) {
        return {-1, -1};
    }
    return {index % size.x, index / size.x};
}

Neighbors ParticleSimulation::get_surroundings(sf::Vector2i pos) const {
    Neighbors neighbors;
    for (int move = 0; move < block_moves; ++move) {
        const sf::Vector2i new_position = pos + move_step(move);
        const int index = get_index(new_position);
        if (move != stay_move && index != -1) {
            neighbors.cells[neighbors.count] = new_position;
            neighbors.indices[neighbors.count] = index;
            ++neighbors.count;
        }
    }
    return neighbors;
}

void ParticleSimulation::swap(sf::Vector2i a, sf::Vector2i b) {
    Particle& cell_a = particle_layers[static_cast<std::size_t>(get_index(a))];
    Particle& cell_b = particle_layers[static_cast<std::size_t>(get_index(b))];
    const Particle particle_a = cell_a;
    cell_a = cell_b;
    cell_b = particle_a;
    cell_a.moved = true;
    cell_b.moved = true;
}

void ParticleSimulation::count_particles() const {
    if (particle_count_known) {
        return;
    }
    particle_count = 0;
    active_count = 0;
    wide_count = 0;
    for (const Particle& particle : particle_layers) {
        count_change(MaterialID::Air, particle.material);
    }
    particle_count_known = true;
}

std::size_t ParticleSimulation::get_particle_count() const {
    count_particles();
    return particle_count;
}

ParticleInformation ParticleSimulation::get_particle_information(sf::Vector2i position) const {
    const std::optional<sf::Vector2i> cell = geometry.cell_under(position);
    if (!cell) {
        return ParticleInformation{};
    }
    const int index = get_index(*cell);
    const Particle particle = particle_layers[static_cast<std::size_t>(index)];
    Material& material = materials[particle.material];
    ParticleInformation info;
    info.valid_particle = true;
    info.material_name = material.identifier;
    info.behavior_name = behaviors[material.behavior].identifier;
    info.temp = particle.temp;
    return info;
}

std::optional<MaterialID> ParticleSimulation::material_at(sf::Vector2i position) const {
    // The cell the overlay describes for the same position.
    const std::optional<sf::Vector2i> cell = geometry.cell_under(position);
    if (!cell) {
        return std::nullopt;
    }
    return particle_layers[static_cast<std::size_t>(get_index(*cell))].material;
}

// Flattened: every call a step makes is inlined into it, so the compiler sees each visit whole
// and no visit pays for a call.
[[gnu::flatten]] void ParticleSimulation::update_classic() {
    // The count stops at its largest value rather than wrapping to 0: a world that old still
    // runs, and its count still says it is at least that old.
    if (step_count != std::numeric_limits<std::uint64_t>::max()) {
        ++step_count;
    }
    for (Particle& particle : particle_layers) {
        particle.moved = false;
    }
    // Bottom row first, so a particle that falls lands in a row already swept and is not visited
    // again. The order never alternates or shuffles: the only randomness of a step is in gen.
    // The cells on the border are visited apart, so that a visit inside, nearly every visit,
    // checks no bounds and keeps its neighbours at hand (churning 576 by 288: half the time of
    // every visit going the bounds-checked way; callgrind: 256 instructions and 0.36 mispredicted
    // branches a visit, against 505 and 1.63).
    count_particles();
    // The catalogue may have grown since the world was made.
    const std::size_t order_size = (active_materials.size() + 1) * static_cast<std::size_t>(size.x);
    if (special_order.size() < order_size) {
        special_order.resize(order_size);
    }
    for (int y = size.y - 1; y >= 0; --y) {
        // Checked row by row: the count follows every change the step makes.
        if (active_count != 0) {
            update_specials(y);
        }
        if (y == 0 || y == size.y - 1 || size.x < 3) {
            for (int x = 0; x < size.x; ++x) {
                visit_edge({x, y});
            }
            continue;
        }
        visit_edge({0, y});
        // A world without wide materials, where none can appear in the middle of a row, never
        // asks whether a cell holds one.
        if (wide_count != 0 || wide_by_phase_change) {
            sweep_inside_wide(y);
        } else {
            sweep_inside<false>(y);
        }
        visit_edge({size.x - 1, y});
    }
}

// The natural rules' step: rows from the bottom up as in the classic one, the newer materials'
// pass before each row's visits, and each row swept in a direction drawn from gen, one bit a
// row, so that neither side is favoured; heat leaves into the room (step/natural_heat.hpp) and
// liquids and gases flow sideways as far as their material spreads (step/natural_flow.hpp).
[[gnu::flatten]] void ParticleSimulation::update_natural() {
    if (step_count != std::numeric_limits<std::uint64_t>::max()) {
        ++step_count;
    }
    // The moved flags and the pass marks in one sweep over the cells.
    for (Particle& particle : particle_layers) {
        particle.moved = false;
        particle.pass_marks = 0;
    }
    count_particles();
    const std::size_t order_size = (active_materials.size() + 1) * static_cast<std::size_t>(size.x);
    if (special_order.size() < order_size) {
        special_order.resize(order_size);
    }
    std::uint32_t sides = 0;
    for (int y = size.y - 1; y >= 0; --y) {
        if (active_count != 0) {
            update_specials(y);
        }
        // A word of gen for every 32 rows.
        if ((size.y - 1 - y) % 32 == 0) {
            sides = gen();
        }
        sweep_natural(y, (sides & 1u) != 0);
        sides >>= 1;
    }
}

void ParticleSimulation::sweep_natural(int y, bool leftward) {
    const int width = size.x;
    const int last = width - 1;
    // The place in storage of each move's cell relative to the cell, worked out once for the row.
    NeighborSteps steps{};
    for (int move = 0; move < block_moves; ++move) {
        steps[static_cast<std::size_t>(move)] = static_cast<int>(storage_step(move, width));
    }
    if (y == 0 || y == size.y - 1 || width < 3) {
        for (int k = 0; k < width; ++k) {
            visit_natural<false>(leftward ? last - k : k, y, steps);
        }
        return;
    }
    visit_natural<false>(leftward ? last : 0, y, steps);
#if defined(__SSE2__)
    // Where no wide material is about, the inside of the row carries its neighbours along as the
    // classic sweep does, rather than each visit reading them back from the grid behind the last
    // visit's stores (churning 576 by 288: 35.7 against 44.6 ns a particle, 1.22 against 1.56
    // times the classic step's).
    if (wide_count == 0) {
        sweep_natural_block(y, leftward, steps);
        visit_natural<false>(leftward ? 0 : last, y, steps);
        return;
    }
#endif
    if (leftward) {
        for (int x = last - 1; x > 0; --x) {
            visit_natural<true>(x, y, steps);
        }
    } else {
        for (int x = 1; x < last; ++x) {
            visit_natural<true>(x, y, steps);
        }
    }
    visit_natural<false>(leftward ? 0 : last, y, steps);
}

template <bool Inside>
void ParticleSimulation::visit_natural(int x, int y, const NeighborSteps& steps) {
    const int width = size.x;
    Particle* const cells = particle_layers.data();
    const int index = y * width + x;
    Particle& cell = cells[index];
    // A particle that has moved into a cell not yet visited has had its visit in this step where
    // it was: each particle exchanges heat once a step, and moves once.
    if ((cell.material == MaterialID::Air) | cell.moved) {
        return;
    }
    const auto inside = [&](int k) {
        const int nx = x + move_columns[static_cast<std::size_t>(neighbor_move(k))];
        const int ny = y + move_rows[static_cast<std::size_t>(neighbor_move(k))];
        return Inside || (nx >= 0 && nx < width && ny >= 0 && ny < size.y);
    };
    const auto neighbor = [&](int k) -> Particle& {
        return cells[index + steps[static_cast<std::size_t>(neighbor_move(k))]];
    };

    // The open neighbours, found before the cell is written so that the neighbours are read
    // once; again only where the phase change below makes the particle something else.
    const MaterialID visited = cell.material;
    const auto open_neighbors = [&](const StepMaterial& mover) {
        OpenNeighbors open(mover);
#pragma GCC unroll 8
        for (int k = 0; k < 8; ++k) {
            if (inside(k)) {
                open.add(k, neighbor(k));
            }
        }
        return open.set();
    };
    // What never moves has none to find.
    unsigned open_set =
        step_materials[visited].weighted != 0 ? open_neighbors(step_materials[visited]) : 0u;

    // Heat, with the four neighbours that share a side with the cell, read as they stand: those
    // visited already in this sweep give their new temperature, as in the classic step.
    NaturalHeat heat(natural_materials[visited], cell.temp);
    constexpr std::array<int, 4> sides = {1, 3, 4, 6};
#pragma GCC unroll 4
    for (std::size_t s = 0; s < sides.size(); ++s) {
        if (inside(sides[s])) {
            heat.take_from(s, neighbor(sides[s]));
        } else {
            heat.take_from_room(s);
        }
    }
    cell.temp = heat.temperature(natural_materials[visited]);
    const NaturalMaterial& before = natural_materials[visited];
    if ((cell.temp > before.changes_above) | (cell.temp < before.changes_below)) {
        natural_phase_change(cell);
        if (cell.material != visited) {
            open_set = open_neighbors(step_materials[cell.material]);
        }
    }

    const StepMaterial& mover = step_materials[cell.material];
    // What never moves draws nothing, as in the classic step.
    if (mover.weighted == 0) {
        return;
    }
    const int move = natural_draw(mover, open_set);
    int target = index + steps[static_cast<std::size_t>(move)];
    constexpr int left = stay_move - 1;
    constexpr int right = stay_move + 1;
    const NaturalMaterial& flow = natural_materials[cell.material];
    if ((move == left || move == right) && flow.spreads > 1) {
        const FlowEnd end = flow_end(cells, width, size.y, x + move_columns[move], y,
                                     move == left ? -1 : 1, mover, flow);
        target = end.y * width + end.x;
    }
    move_particle(&cell, cells + target);
}

// The bounds-checked visit on its own as well, for the tests that hold the sweep to it.
template void ParticleSimulation::visit_natural<false>(int x, int y, const NeighborSteps& steps);

#if defined(__SSE2__)
void ParticleSimulation::sweep_natural_block(int y, bool leftward, const NeighborSteps& steps) {
    const int width = size.x;
    const int last = width - 1;
    Particle* const row = particle_layers.data() + static_cast<std::ptrdiff_t>(y) * width;
    const int step = leftward ? -1 : 1;
    const int end = leftward ? 0 : last;
    int x = leftward ? last - 1 : 1;
    SweepBlock block = read_block<false>(row + x, width);
    for (;;) {
        if (!visit_natural_block(row + x, x, y, block, steps)) {
            // A wide material has appeared: the rest of the row the way that reads the grid.
            for (x += step; x != end; x += step) {
                visit_natural<true>(x, y, steps);
            }
            return;
        }
        x += step;
        if (x == end) {
            return;
        }
        if (leftward) {
            slide_block_left(block, row + x - 1, width);
        } else {
            slide_block<false>(block, row + x + 1, width);
        }
    }
}

bool ParticleSimulation::visit_natural_block(Particle* cell, int x, int y, SweepBlock& block,
                                             const NeighborSteps& steps) {
    const unsigned own = state_at(block.states, stay_move);
    const bool air = material_of(own) == MaterialID::Air;
    const bool moved = moved_of(own);
    if (air | moved) {
        return true;
    }
    const MaterialID visited = material_of(own);
    const std::uint64_t states = block.states;
    unsigned open_set =
        step_materials[visited].weighted != 0 ? open_in_block(step_materials[visited], states) : 0u;

    // Heat from the four sides, as NaturalHeat takes it, the four at once.
    const NaturalMaterial& before = natural_materials[visited];
    float temp = natural_block_temperature(block, before);
    __m128i leaving = with_temperature(load_cell(cell), temp);
    MaterialID material = visited;
    bool wide = false;
    if ((temp > before.changes_above) | (temp < before.changes_below)) {
        cell->temp = temp;
        natural_phase_change(*cell);
        material = cell->material;
        wide = is_wide(material);
        temp = cell->temp;
        leaving = cell_from_fields(*cell);
        block.states = (block.states & ~(state_mask << own_shift)) |
                       std::uint64_t{cell_state(material, false)} << own_shift;
        if (material != visited) {
            open_set = open_in_block(step_materials[material], states);
        }
    }
    const __m128 temps = _mm_set1_ps(temp);

    const StepMaterial& mover = step_materials[material];
    if (mover.weighted == 0) {
        store_cell(cell, leaving);
        set_temperature(block, stay_move, temps);
        return !wide;
    }
    const int move = natural_draw(mover, open_set);
    int dx = move_columns[static_cast<std::size_t>(move)];
    int dy = move_rows[static_cast<std::size_t>(move)];
    Particle* target = cell + steps[static_cast<std::size_t>(move)];
    constexpr int left = stay_move - 1;
    constexpr int right = stay_move + 1;
    const NaturalMaterial& flow = natural_materials[material];
    if ((move == left || move == right) && flow.spreads > 1) {
        const int width = size.x;
        const FlowEnd end =
            flow_end<false>(particle_layers.data(), width, size.y, x + dx, y, dx, mover, flow);
        dx = end.x - x;
        dy = end.y - y;
        target = cell + static_cast<std::ptrdiff_t>(dy) * width + dx;
    }
    const __m128i held = exchange_cells(leaving, cell, target);
    if (wide) {
        return false;
    }
    if (dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1) {
        move_in_block(block, (dy + 1) * 3 + dx + 1, temps, held);
    } else {
        // Gone beyond the block: its cell holds what the flow's end held.
        const MaterialID entered = static_cast<MaterialID>(_mm_cvtsi128_si32(held) & 0xff);
        block.states = (block.states & ~(state_mask << own_shift)) |
                       std::uint64_t{cell_state(entered, true)} << own_shift;
        set_temperature(block, stay_move, spread_lane<1>(_mm_castsi128_ps(held)));
    }
    return true;
}
#endif

void ParticleSimulation::natural_phase_change(Particle& cell) {
    const NaturalMaterial& entry = natural_materials[cell.material];
    MaterialID into = cell.material;
    float temp = cell.temp;
    if (temp > entry.changes_above) {
        into = entry.above_into;
        temp += tunables.phase_push;
    } else if (temp < entry.changes_below) {
        into = entry.below_into;
        temp -= tunables.phase_push;
    }
    if (into == cell.material) {
        return;
    }
    count_change(cell.material, into);
    cell.material = into;
    cell.color = random_color(into);
    cell.state = initial_state(into);
    cell.temp = temp;
}

void ParticleSimulation::update(Mt19937& engine) {
    if (&engine == &gen) {
        update();
        return;
    }
    std::swap(gen, engine);
    update();
    std::swap(gen, engine);
}

void ParticleSimulation::set_rules(Rules new_rules) {
    rules = new_rules;
    if (rules != Rules::Classic) {
        return;
    }
    for (Particle& particle : particle_layers) {
        const MaterialTraits& traits = material_traits[particle.material];
        if (keeps_sap(traits)) {
            particle.state = static_cast<std::uint8_t>(burn_steps_left(traits, particle.state));
        }
    }
}

void ParticleSimulation::update_particle(sf::Vector2i coordinate) {
    const int coordinate_index = get_index(coordinate);
    Particle particle;
    if (begin_visit(coordinate, coordinate_index, particle)) {
        update_movement(particle, coordinate, coordinate_index);
    }
}

void ParticleSimulation::visit_edge(sf::Vector2i coordinate) {
    const int coordinate_index = get_index(coordinate);
    Particle particle;
    if (begin_visit(coordinate, coordinate_index, particle)) {
        move_by_table(particle, coordinate, coordinate_index);
    }
}

bool ParticleSimulation::begin_visit(sf::Vector2i coordinate, int coordinate_index,
                                     Particle& particle) {
    if (particle_layers[static_cast<std::size_t>(coordinate_index)].material == MaterialID::Air) {
        return false;
    }
    // The copy keeps the temperature the particle had when the visit began: heat exchange writes
    // only the grid cell, and the phase change tests the thresholds against this older value.
    particle = particle_layers[static_cast<std::size_t>(coordinate_index)];
    const Neighbors surroundings = get_surroundings(coordinate);
    update_temp(particle, coordinate_index, surroundings);
    update_material(particle, coordinate_index);
    return true;
}

void ParticleSimulation::update_specials(int y) {
    if (rules == Rules::Natural) {
        update_specials_natural(y);
        return;
    }
    // The row's particles sorted by material, as they stand when the pass begins: one run of
    // places for each active material, and one more where every other particle goes unread, so
    // that sorting takes no branch on what a cell holds. Taking the materials one after another,
    // rather than the row's cells in order, keeps every test of what a material does going the
    // same way for a whole run (callgrind, every material 256 by 128: 1.06 against 1.50
    // mispredicted branches a cell).
    const int width = size.x;
    const std::size_t runs = active_materials.size();
    const Particle* const row = particle_layers.data() + static_cast<std::ptrdiff_t>(y) * width;
    std::array<int, material_capacity + 1> counts;
    std::fill_n(counts.begin(), runs + 1, 0);
    // The row above has not been read since the step began, and the pass reaches it out of
    // order, where the hardware does not see it coming: it is fetched a line at a time while the
    // row is sorted (every material 576 by 288: 84.7 against 88.5 ns a particle, fastest of 16
    // runs each).
    const Particle* const above = y > 0 ? row - width : row;
    for (int x = 0; x < width; ++x) {
        if (x % 4 == 0) {
            __builtin_prefetch(above + x);
        }
        const std::size_t slot = active_slots[row[x].material];
        special_order[slot * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(counts[slot]++)] = x;
    }
    for (std::size_t slot = 0; slot < runs; ++slot) {
        const MaterialID material = active_materials[slot];
        const int* const places = special_order.data() + slot * static_cast<std::size_t>(width);
        for (int i = 0; i < counts[slot]; ++i) {
            update_special_at({places[i], y}, material);
        }
    }
}

void ParticleSimulation::update_specials_natural(int y) {
    // Sorted as update_specials sorts the row; each material's particles are then taken from
    // one end or the other by turns, so that neither side of a row goes first in every step.
    const int width = size.x;
    const std::size_t runs = active_materials.size();
    const Particle* const row = particle_layers.data() + static_cast<std::ptrdiff_t>(y) * width;
    std::array<int, material_capacity + 1> counts;
    std::fill_n(counts.begin(), runs + 1, 0);
    for (int x = 0; x < width; ++x) {
        const std::size_t slot = active_slots[row[x].material];
        special_order[slot * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(counts[slot]++)] = x;
    }
    const bool leftward = step_count % 2 != 0;
    for (std::size_t slot = 0; slot < runs; ++slot) {
        const MaterialID material = active_materials[slot];
        const int* const places = special_order.data() + slot * static_cast<std::size_t>(width);
        const int count = counts[slot];
        for (int i = 0; i < count; ++i) {
            update_special_at<true>({places[leftward ? count - 1 - i : i], y}, material);
        }
    }
}

void ParticleSimulation::update_specials_plain(int y) {
    std::vector<MaterialID> held;
    for (int x = 0; x < size.x; ++x) {
        held.push_back(particle_layers[static_cast<std::size_t>(get_index({x, y}))].material);
    }
    for (const MaterialID material : active_materials) {
        for (int x = 0; x < size.x; ++x) {
            if (held[static_cast<std::size_t>(x)] == material) {
                update_special_at({x, y}, material);
            }
        }
    }
}

template <bool Natural>
void ParticleSimulation::update_special_at(sf::Vector2i coordinate, MaterialID material) {
    const int index = get_index(coordinate);
    Particle& particle = particle_layers[static_cast<std::size_t>(index)];
    // A particle that an earlier one of the pass has changed waits for its next step.
    if (particle.material != material) {
        return;
    }
    if constexpr (Natural) {
        // Nor does one act twice, having risen into a row the pass has still to see.
        if ((particle.pass_marks & (pass_acted | pass_fresh)) != 0) {
            return;
        }
        particle.pass_marks |= pass_acted;
    }
    if (coordinate.x > 0 && coordinate.x < size.x - 1 && coordinate.y > 0 &&
        coordinate.y < size.y - 1) {
        update_special<Natural>(index, InsideRing{index, size.x});
    } else {
        update_special<Natural>(
            index, ListedRing{get_surroundings(coordinate), coordinate.y, coordinate.x});
    }
}

template <bool Wide>
void ParticleSimulation::sweep_inside(int y) {
#if defined(__SSE2__)
    // The row's cells and the grid's width are held apart from the grid's fields, which the
    // visits' stores could change as far as the compiler can tell, so they are not read again
    // every visit (callgrind, churning 576 by 288: 31 fewer instructions a visit).
    const std::ptrdiff_t width = size.x;
    Particle* const first = particle_layers.data() + y * width + 1;
    Particle* const last = first + width - 2;
    SweepBlock block = read_block<Wide>(first, width);
    for (Particle* cell = first;;) {
        if (Wide && block_holds_wide(block.states)) {
            // A wide material here or around: the visit the bounds-checked way, which reads the
            // grid itself, and the block afresh after it.
            visit_edge({static_cast<int>(cell - first) + 1, y});
            block = read_block<true>(cell, width);
        } else {
            visit_inside<Wide>(cell, width, block);
        }
        if (++cell == last) {
            break;
        }
        // Air here and in the next cell: a run of air, whose visits change nothing. The run is
        // passed over and the block read afresh where it ends, rather than carried through it
        // (576 by 288: 0.12 against 0.46 ms a step when empty, 1.6 against 2.1 with its lower half
        // a settled pile of sand).
        constexpr int right = stay_move + 1;
        if (material_of(state_at(block.states, right)) == MaterialID::Air && cell + 1 != last &&
            cell[1].material == MaterialID::Air) {
            cell += 2;
            while (cell != last && cell->material == MaterialID::Air) {
                ++cell;
            }
            if (cell == last) {
                break;
            }
            block = read_block<Wide>(cell, width);
            continue;
        }
        slide_block<Wide>(block, cell + 1, width);
    }
#else
    for (int x = 1; x < size.x - 1; ++x) {
        visit_edge({x, y});
    }
#endif
}

// Apart from the step's own body, so that the rows of a world without wide materials are swept
// by exactly the code they always were; flattened like the step, for the same reason.
[[gnu::flatten, gnu::noinline]] void ParticleSimulation::sweep_inside_wide(int y) {
    sweep_inside<true>(y);
}

#if defined(__SSE2__)
template <bool Wide>
void ParticleSimulation::visit_inside(Particle* cell, std::ptrdiff_t width, SweepBlock& block) {
    unsigned own = state_at(block.states, stay_move);
    if (material_of(own) == MaterialID::Air) {
        return;
    }
    // The particle's temperature as the visit began, which the phase change tests.
    const float start_temp = _mm_cvtss_f32(spread_lane<1>(block.temps[1]));

    // Heat exchange, as update_temp. The cell as the visit leaves it is built here, and written
    // once at the end.
    float temp = exchanged_temperature(block);
    __m128i leaving = with_temperature(load_cell(cell), temp);

    // Phase change, as update_material. One test of the window between the material's
    // thresholds finds that nothing can change, as it does for nearly every visit; only outside
    // it are the thresholds looked at one by one (callgrind, churning 576 by 288: 0.44 fewer
    // mispredicted branches a visit).
    const StepMaterial& entry = step_materials[material_of(own)];
    if ((start_temp > entry.changes_above) | (start_temp < entry.changes_below)) {
        // Rare: the phase change the plain way; then the cell afresh, and the move as for any
        // other particle.
        Particle particle = *cell;
        cell->temp = temp;
        const int index = static_cast<int>(cell - particle_layers.data());
        update_material(particle, index);
        // Only a row that may hold a wide material can see one made here.
        if (Wide && is_wide(cell->material)) {
            // It has become a wide material, which the block has no code for: the move the
            // bounds-checked way, and the block afresh.
            move_by_table(*cell, {index % size.x, index / size.x}, index);
            block = read_block<true>(cell, width);
            return;
        }
        temp = cell->temp;
        leaving = cell_from_fields(*cell);
        block.states = (block.states & ~(state_mask << own_shift)) |
                       std::uint64_t{cell_state(cell->material, cell->moved)} << own_shift;
        own = state_at(block.states, stay_move);
    }
    const __m128 temps = _mm_set1_ps(temp);

    // Movement, as update_movement.
    if (moved_of(own)) {
        store_cell(cell, leaving);
        set_temperature(block, stay_move, temps);
        return;
    }
    const StepMaterial& mover = step_materials[material_of(own)];
    const int move = draw_move(mover, open_in_block(mover, block.states));
    const __m128i target = exchange_cells(leaving, cell, cell + storage_step(move, width));
    move_in_block(block, move, temps, target);
}
#endif

void ParticleSimulation::update_temp(Particle& particle, int coordinate_index,
                                     const Neighbors& surroundings) {
    HeatExchange heat(particle.temp);
    for (std::size_t k = 0; k < surroundings.size(); ++k) {
        // Read from the grid now, so neighbours already visited in this sweep give their new
        // temperature.
        heat.take_from(particle_layers[static_cast<std::size_t>(surroundings.indices[k])]);
    }
    Particle& cell = particle_layers[static_cast<std::size_t>(coordinate_index)];
    cell.temp = clamp_temperature(particle.temp + heat.delta());
}

void ParticleSimulation::update_material(Particle& particle, int coordinate_index) {
    // The push past the threshold keeps a particle that has just changed from changing straight
    // back while its temperature sits near the threshold.
    const float launchpad = tunables.phase_push;
    const Material& entry = materials[particle.material];
    MaterialID new_material = particle.material;
    if (particle.temp > entry.state_change_high_temp &&
        entry.state_change_high_new != particle.material) {
        new_material = entry.state_change_high_new;
        particle.temp += launchpad;
    }
    if (particle.temp < entry.state_change_low_temp &&
        entry.state_change_low_new != particle.material) {
        new_material = entry.state_change_low_new;
        particle.temp -= launchpad;
    }
    if (new_material == particle.material) {
        return;
    }
    count_change(particle.material, new_material);
    particle.material = new_material;
    particle.color = random_color(new_material);
    particle.state = initial_state(new_material);
    particle_layers[static_cast<std::size_t>(coordinate_index)] = particle;
}

void ParticleSimulation::become(int index, MaterialID material, sf::Color color) {
    Particle& cell = particle_layers[static_cast<std::size_t>(index)];
    count_change(cell.material, material);
    cell.material = material;
    cell.color = color;
    cell.state = initial_state(material);
    // Fresh air, as the brush leaves it; anything else keeps the heat it had, within the range
    // heat exchange keeps.
    cell.temp =
        material == MaterialID::Air ? tunables.room_temperature : clamp_temperature(cell.temp);
}

template <bool Natural, class Ring>
void ParticleSimulation::update_special(int coordinate_index, const Ring& surroundings) {
    const auto become_here = [this](int index, MaterialID material, sf::Color color) {
        become(index, material, color);
    };
    Mechanisms<Ring, decltype(become_here), Natural>(particle_layers.data(), coordinate_index,
                                                     surroundings, become_here)
        .run();
}

void ParticleSimulation::update_movement(Particle& particle, sf::Vector2i coordinate,
                                         int coordinate_index) {
    // Move by move, with the library's own distribution: the step's faster visits are held to
    // this one, cell by cell and word by word of gen.
    if (particle_layers[static_cast<std::size_t>(coordinate_index)].moved) {
        return;
    }
    const Material& material = materials[particle.material];
    const std::vector<std::uint8_t>& weights = behaviors[material.behavior].movement_weights;
    std::vector<int> valid_moves;
    std::vector<int> valid_weights;
    for (int i = 0; i < block_moves; ++i) {
        const int weight = weights[static_cast<std::size_t>(i)];
        if (weight == 0) {
            continue;
        }
        if (i != stay_move) {
            const int index = get_index(coordinate + move_step(i));
            if (index == -1) {
                continue;
            }
            const Particle& target = particle_layers[static_cast<std::size_t>(index)];
            if (target.moved || !(material.density > materials[target.material].density)) {
                continue;
            }
        }
        valid_moves.push_back(i);
        valid_weights.push_back(weight);
    }
    if (valid_moves.empty()) {
        return;
    }
    std::discrete_distribution<int> dist(valid_weights.begin(), valid_weights.end());
    const int choice = dist(gen);
    const int move_index = valid_moves[static_cast<std::size_t>(choice)];
    if (move_index != stay_move) {
        swap(coordinate, coordinate + move_step(move_index));
    }
}

void ParticleSimulation::move_by_table(const Particle& particle, sf::Vector2i coordinate,
                                       int coordinate_index) {
    Particle* const cell = particle_layers.data() + coordinate_index;
    if (cell->moved) {
        return;
    }
    const StepMaterial& mover = step_materials[particle.material];
    // Neighbours off the grid are closed.
    OpenNeighbors open(mover);
    for (int k = 0; k < 8; ++k) {
        const int index = get_index(coordinate + move_step(neighbor_move(k)));
        if (index != -1) {
            open.add(k, particle_layers[static_cast<std::size_t>(index)]);
        }
    }
    const int move = draw_move(mover, open.set());
    move_particle(cell, particle_layers.data() + get_index(coordinate + move_step(move)));
}

void ParticleSimulation::move_particle(Particle* from, Particle* to) {
#if defined(__SSE2__)
    exchange_cells(load_cell(from), from, to);
#else
    const bool moves = from != to;
    const Particle leaving = *from;
    const Particle entered = *to;
    *from = entered;
    *to = leaving;
    from->moved = moves;
    to->moved = moves;
#endif
}

void ParticleSimulation::brush(int brush_size, sf::Vector2i position, MaterialID material) {
    const std::optional<sf::Vector2i> centre = geometry.brush_centre(position);
    if (!centre) {
        return;
    }
    brush_at_cell(brush_size, *centre, material);
}

float ParticleSimulation::paint_temperature(MaterialID material) const {
    // Under the natural rules a material is painted where its natural thresholds leave it what it
    // is.
    return rules == Rules::Natural ? natural_materials[material].paint_temp
                                   : materials[material].paint_temp;
}

void ParticleSimulation::brush_at_cell(int brush_size, sf::Vector2i cell, MaterialID material) {
    // Only the part of the square inside the grid is walked: any int is a size, and the whole
    // square of a huge one would take billions of steps to skip cells off the grid. Off-grid
    // cells draw no colour, so the cut keeps the order of the draws.
    const CellBlock block = geometry.block_around(cell, brush_size);
    // Columns outer, rows inner: this fixes the order in which the new colours draw from gen.
    for (int x = block.min.x; x <= block.max.x; ++x) {
        for (int y = block.min.y; y <= block.max.y; ++y) {
            const int index = get_index({x, y});
            Particle& cell = particle_layers[static_cast<std::size_t>(index)];
            if (cell.material == MaterialID::Air || material == MaterialID::Air) {
                become(index, material, random_color(material));
                cell.temp = paint_temperature(material);
            }
        }
    }
}

namespace {

bool paints_over(MaterialID held, MaterialID material, bool replace) {
    if (material == MaterialID::Air) {
        return true;
    }
    return held == MaterialID::Air || (replace && held != material);
}

}  // namespace

void ParticleSimulation::paint_cells(const CellMask& cells, MaterialID material, bool replace) {
    cells.for_each([&](sf::Vector2i at) {
        const int index = get_index(at);
        Particle& cell = particle_layers[static_cast<std::size_t>(index)];
        if (paints_over(cell.material, material, replace)) {
            become(index, material, random_color(material));
            cell.temp = paint_temperature(material);
        }
    });
}

bool ParticleSimulation::paint_changes(const CellMask& cells, MaterialID material,
                                       bool replace) const {
    bool changes = false;
    cells.for_each([&](sf::Vector2i at) {
        const MaterialID held = particle_layers[static_cast<std::size_t>(get_index(at))].material;
        // Erasing air leaves it as it was.
        changes = changes || (paints_over(held, material, replace) &&
                              !(material == MaterialID::Air && held == MaterialID::Air));
    });
    return changes;
}

void ParticleSimulation::heat_cells(const CellMask& cells, float degrees) {
    cells.for_each([&](sf::Vector2i at) {
        Particle& cell = particle_layers[static_cast<std::size_t>(get_index(at))];
        if (cell.material != MaterialID::Air) {
            cell.temp = clamp_temperature(cell.temp + degrees);
        }
    });
}

namespace {

bool lights(const Particle& cell) {
    return material_traits[cell.material].burns && cell.state == 0;
}

}  // namespace

void ParticleSimulation::ignite_cells(const CellMask& cells) {
    cells.for_each([&](sf::Vector2i at) {
        Particle& cell = particle_layers[static_cast<std::size_t>(get_index(at))];
        if (lights(cell)) {
            const MaterialTraits& traits = material_traits[cell.material];
            cell.state = traits.burn_steps;
            cell.temp = clamp_temperature(std::max(cell.temp, traits.flame_temp));
        }
    });
}

bool ParticleSimulation::ignite_changes(const CellMask& cells) const {
    bool changes = false;
    cells.for_each([&](sf::Vector2i at) {
        changes = changes || lights(particle_layers[static_cast<std::size_t>(get_index(at))]);
    });
    return changes;
}

void ParticleSimulation::clear() {
    for (Particle& cell : particle_layers) {
        cell = Particle{};
        cell.temp = tunables.room_temperature;
        cell.material = MaterialID::Air;
    }
    step_count = 0;
    particle_count = 0;
    active_count = 0;
    wide_count = 0;
    particle_count_known = true;
}
