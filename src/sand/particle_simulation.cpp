#include "sand/particle_simulation.hpp"

#include <SFML/System/Err.hpp>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <random>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Whether the program was started with arguments of its own. Read from the kernel's record of
// the command line, since static initialisation runs before main is handed it.
bool started_with_arguments() {
    std::ifstream command_line("/proc/self/cmdline", std::ios::binary);
    std::size_t words = 0;
    for (char c = 0; command_line.get(c);) {
        words += c == '\0';
    }
    return words > 1;
}

// Loading this copy during static initialisation is what stops a plain run without a usable font
// before the catalogue is filled or any window opens. A run with arguments may need no font at
// all (--help, --steps, --info work from any folder); its window checks the font before it opens.
sf::Font load_font_or_exit(const char* path) {
    sf::Font font;
    if (!started_with_arguments()) {
        if (!font.loadFromFile(path)) {
            std::cerr << font_error << std::endl;
            std::exit(EXIT_FAILURE);
        }
        return font;
    }
    // Quietly: the library's own line about the font is noise for a run that needs none.
    std::streambuf* const library_errors = sf::err().rdbuf(nullptr);
    if (!font.loadFromFile(path)) {
        font = sf::Font();
    }
    sf::err().rdbuf(library_errors);
    return font;
}

// The 3 x 3 block around a cell is numbered row by row from the row above, 0 to 8; move 4 is the
// cell itself. Neighbour lists give the other eight in this order, and movement numbers its moves
// by it. Small constant tables rather than a division by 3, so that with a known move the step is
// a constant, and with a drawn one a lookup (callgrind, churning 576 by 288: 4 fewer
// instructions a visit than working it out).
constexpr int block_moves = 9;
constexpr int stay_move = 4;
constexpr std::array<int, block_moves> move_columns = {-1, 0, 1, -1, 0, 1, -1, 0, 1};
constexpr std::array<int, block_moves> move_rows = {-1, -1, -1, 0, 0, 0, 1, 1, 1};
inline sf::Vector2i move_step(int move) {
    return {move_columns[static_cast<std::size_t>(move)],
            move_rows[static_cast<std::size_t>(move)]};
}

// The neighbour numbered k in a neighbour list (move order, the cell itself left out) and its
// place in storage relative to a cell away from the edges of a grid `width` cells wide.
constexpr int neighbor_move(int k) {
    return k < stay_move ? k : k + 1;
}
inline std::ptrdiff_t storage_step(int move, std::ptrdiff_t width) {
    const sf::Vector2i step = move_step(move);
    return step.y * width + step.x;
}

// Heat exchange's sum over the neighbours, in list order: each gives a tenth of the difference,
// toward its temperature. Air neither gives nor takes heat: its share becomes +0, which leaves
// the sum exactly as it was (the sum starts at +0 and so can never be -0). Masked rather than
// skipped: in a mixed scene whether a neighbour is air is a coin toss the processor cannot
// predict.
class HeatExchange {
public:
    explicit HeatExchange(float temp);
    void take_from(const Particle& other);
    float delta() const;

private:
#if defined(__SSE2__)
    // Worked on with single-float vector operations, which round exactly as float arithmetic
    // does: the mask is applied where the share already is, rather than after moving it to an
    // integer register and back (callgrind, churning 576 by 288: 21 fewer instructions a visit).
    __m128 temp;
    __m128 transfer = _mm_set_ss(temp_transfer);
    __m128 sum = _mm_setzero_ps();
    static const std::array<float, static_cast<std::size_t>(MaterialID::COUNT)> masks;
#else
    float temp;
    float sum = 0.0f;
#endif
    static constexpr float temp_transfer = 0.1f;
};

#if defined(__SSE2__)
// For each material, a float whose bits are all ones, or all zeros for air.
const std::array<float, static_cast<std::size_t>(MaterialID::COUNT)> HeatExchange::masks = [] {
    std::array<float, static_cast<std::size_t>(MaterialID::COUNT)> all_ones{};
    for (std::size_t m = 0; m < all_ones.size(); ++m) {
        const std::uint32_t bits = static_cast<MaterialID>(m) == MaterialID::Air ? 0u : ~0u;
        std::memcpy(&all_ones[m], &bits, sizeof bits);
    }
    return all_ones;
}();

inline HeatExchange::HeatExchange(float temp) : temp(_mm_set_ss(temp)) {}

inline void HeatExchange::take_from(const Particle& other) {
    const __m128 difference = _mm_sub_ss(_mm_load_ss(&other.temp), temp);
    const __m128 share = _mm_mul_ss(difference, transfer);
    const __m128 mask = _mm_load_ss(&masks[static_cast<std::size_t>(other.material)]);
    sum = _mm_add_ss(sum, _mm_and_ps(share, mask));
}

inline float HeatExchange::delta() const {
    return _mm_cvtss_f32(sum);
}
#else
// The value where keep holds and +0 elsewhere, decided without a branch.
float zero_unless(float value, bool keep) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    bits &= 0u - static_cast<std::uint32_t>(keep);
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline HeatExchange::HeatExchange(float temp) : temp(temp) {}

inline void HeatExchange::take_from(const Particle& other) {
    const float share = temp_transfer * (other.temp - temp);
    sum = sum + zero_unless(share, other.material != MaterialID::Air);
}

inline float HeatExchange::delta() const {
    return sum;
}
#endif

inline float clamp_temperature(float temp) {
    if (temp < -273.0f) {
        return -273.0f;
    }
    if (temp > 5000.0f) {
        return 5000.0f;
    }
    return temp;
}

// The set of open neighbours, bit k for neighbour k: a particle enters only a cell it outweighs
// that has not moved yet in this step. Built up one neighbour at a time without a branch: whether
// a neighbour is open is a coin toss in a mixed scene. Which materials a mover outweighs comes
// from its table (callgrind, churning 576 by 288: 33 fewer instructions a visit than comparing
// densities).
class OpenNeighbors {
public:
    explicit OpenNeighbors(const StepMaterial& mover) : mover(mover) {}
    void add(int k, const Particle& target) {
        enterable |=
            mover.enters[static_cast<std::size_t>(k)][static_cast<std::size_t>(target.material)];
        moved |= static_cast<unsigned>(target.moved) << k;
    }
    unsigned set() const { return enterable & ~moved; }

private:
    const StepMaterial& mover;
    unsigned enterable = 0;
    unsigned moved = 0;
};

// One uniform draw over the weight total; the move taken is the first whose running total
// exceeds it. These are the odds of a discrete distribution over the open moves in move order.
// Closed moves add nothing to the running total, so the first move past the draw is always an
// open one. With nothing open, not even staying, nothing is drawn and the particle stays.
inline int draw_move(BehaviorID behavior, unsigned open) {
    const RunningWeights& running = running_weights[behavior][open];
    if (running.total == 0) {
        return stay_move;
    }
    std::uniform_int_distribution<int> dist(0, running.total - 1);
    const std::uint64_t drawn = static_cast<std::uint64_t>(dist(gen));
    if (running.total < 128) {
        // The move is the number of running totals up to the draw. The ninth is the total and
        // always lies past it; the other eight are compared all at once, one per byte: with the
        // top bit set on the draw's byte and clear on the total's, their difference keeps its
        // top bit exactly when the total is at most the draw, and no byte borrows from the next.
        // (callgrind, churning 576 by 288: 22 fewer instructions a visit than eight compares.)
        constexpr std::uint64_t bytes = 0x0101010101010101u;
        constexpr std::uint64_t top_bits = 0x8080808080808080u;
        const std::uint64_t reached = ((drawn * bytes | top_bits) - running.packed) & top_bits;
        return static_cast<int>(((reached >> 7) * bytes) >> 56);
    }
    const std::vector<std::uint8_t>& weights = behaviors[behavior].movement_weights;
    int move = 0;
    std::uint64_t total = 0;
    for (int m = 0; m < block_moves - 1; ++m) {
        const int k = m < stay_move ? m : m - 1;
        total +=
            m == stay_move || ((open >> k) & 1u) != 0 ? weights[static_cast<std::size_t>(m)] : 0;
        move += total <= drawn;
    }
    return move;
}

}  // namespace

sf::Font arial = load_font_or_exit(font_path);

ParticleSimulation::ParticleSimulation(sf::Vector2i size)
    : size(size),
      geometry(size),
      cell_px(static_cast<std::uint16_t>(geometry.cell_px())),
      gap(static_cast<std::uint16_t>(geometry.gap())) {
    const int len = size.x * size.y;
    particle_layers.resize(static_cast<std::size_t>(len));
    for (int index = 0; index < len; ++index) {
        Particle particle;
        particle.temp = 20.0f;
        particle.material = MaterialID::Air;
        particle_layers[static_cast<std::size_t>(index)] = particle;
    }
}

ParticleSimulation::ParticleSimulation(sf::Vector2i size, std::vector<Particle> cells,
                                       std::uint64_t step_count)
    : size(size),
      particle_layers(std::move(cells)),
      geometry(size),
      cell_px(static_cast<std::uint16_t>(geometry.cell_px())),
      gap(static_cast<std::uint16_t>(geometry.gap())),
      step_count(step_count) {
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

bool ParticleSimulation::away_from_edges(sf::Vector2i pos) const {
    return pos.x > 0 && pos.y > 0 && pos.x < size.x - 1 && pos.y < size.y - 1;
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

std::size_t ParticleSimulation::get_particle_count() const {
    std::size_t count = 0;
    for (const Particle& particle : particle_layers) {
        if (particle.material != MaterialID::Air) {
            ++count;
        }
    }
    return count;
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
[[gnu::flatten]] void ParticleSimulation::update() {
    ++step_count;
    for (Particle& particle : particle_layers) {
        particle.moved = false;
    }
    // Bottom row first, so a particle that falls lands in a row already swept and is not visited
    // again. The order never alternates or shuffles: the only randomness of a step is in gen.
    // The cells on the border are visited apart, so that a visit inside, nearly every visit,
    // checks no bounds at all (callgrind, churning 576 by 288: 189 instructions a visit, against
    // 493 when every visit goes the bounds-checked way).
    for (int y = size.y - 1; y >= 0; --y) {
        if (y == 0 || y == size.y - 1 || size.x < 3) {
            for (int x = 0; x < size.x; ++x) {
                update_particle({x, y});
            }
            continue;
        }
        update_particle({0, y});
        // The row's cells and the grid's width are held apart from the grid's fields, which the
        // visits' stores could change as far as the compiler can tell, so they are not read again
        // every visit (callgrind, churning 576 by 288: 31 fewer instructions a visit).
        const std::ptrdiff_t width = size.x;
        Particle* const first = particle_layers.data() + y * width + 1;
        Particle* const last = first + width - 2;
        for (Particle* cell = first; cell != last; ++cell) {
            visit_inside(cell, width);
        }
        update_particle({size.x - 1, y});
    }
}

void ParticleSimulation::update_particle(sf::Vector2i coordinate) {
    const int coordinate_index = get_index(coordinate);
    if (away_from_edges(coordinate)) {
        visit_inside(particle_layers.data() + coordinate_index, size.x);
        return;
    }
    if (particle_layers[static_cast<std::size_t>(coordinate_index)].material == MaterialID::Air) {
        return;
    }
    // The copy keeps the temperature the particle had when the visit began: heat exchange writes
    // only the grid cell, and the phase change tests the thresholds against this older value.
    Particle particle = particle_layers[static_cast<std::size_t>(coordinate_index)];
    const Neighbors surroundings = get_surroundings(coordinate);
    update_temp(particle, coordinate_index, surroundings);
    update_material(particle, coordinate_index);
    update_movement(particle, coordinate, coordinate_index);
}

void ParticleSimulation::visit_inside(Particle* cell, std::ptrdiff_t width) {
    if (cell->material == MaterialID::Air) {
        return;
    }
    Particle particle = *cell;

    // Heat exchange, as update_temp: the neighbours in list order, read from the grid now.
    HeatExchange heat(particle.temp);
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) {
        heat.take_from(cell[storage_step(neighbor_move(k), width)]);
    }
    cell->temp = clamp_temperature(particle.temp + heat.delta());

    // Phase change, as update_material. One test of the window between the material's
    // thresholds finds that nothing can change, as it does for nearly every visit; only outside
    // it are the thresholds looked at one by one (callgrind, churning 576 by 288: 0.44 fewer
    // mispredicted branches a visit).
    const StepMaterial& entry = step_materials[particle.material];
    if ((particle.temp > entry.changes_above) | (particle.temp < entry.changes_below)) {
        update_material(particle, static_cast<int>(cell - particle_layers.data()));
    }

    // Movement, as update_movement.
    if (cell->moved) {
        return;
    }
    const StepMaterial& mover = step_materials[particle.material];
    OpenNeighbors open(mover);
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) {
        open.add(k, cell[storage_step(neighbor_move(k), width)]);
    }
    const int move = draw_move(mover.behavior, open.set());
    move_particle(cell, cell + storage_step(move, width));
}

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
    const float launchpad = 5.0f;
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
    particle.material = new_material;
    particle.color = random_color(new_material);
    particle_layers[static_cast<std::size_t>(coordinate_index)] = particle;
}

void ParticleSimulation::update_movement(Particle& particle, sf::Vector2i coordinate,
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
    const int move = draw_move(mover.behavior, open.set());
    move_particle(cell, particle_layers.data() + get_index(coordinate + move_step(move)));
}

void ParticleSimulation::move_particle(Particle* from, Particle* to) {
    // Written both ways whether the particle moves or stays: which it does is a coin toss. A
    // particle that stays is written back as it was, its moved flag still clear, just as if it
    // had not been touched (callgrind, churning 576 by 288: 0.42 fewer mispredicted branches a
    // visit).
    const bool moves = from != to;
#if defined(__SSE2__)
    // Each cell is read and written whole, in one piece. Copied field by field (13 bytes in two
    // overlapping pieces, then the flag), the pieces kept the next visits' reads of these cells
    // from being served straight from the stores (perf: 15 % of the step's samples on those
    // stores; callgrind, churning 576 by 288: 7 fewer instructions a visit).
    static_assert(sizeof(Particle) == 16 && offsetof(Particle, moved) == 12,
                  "a cell is one 16-byte vector whose 16-bit lane 6 starts with the flag");
    auto* const from_bytes = reinterpret_cast<__m128i*>(from);
    auto* const to_bytes = reinterpret_cast<__m128i*>(to);
    const __m128i leaving = _mm_insert_epi16(_mm_loadu_si128(from_bytes), moves, 6);
    const __m128i entered = _mm_insert_epi16(_mm_loadu_si128(to_bytes), moves, 6);
    _mm_storeu_si128(from_bytes, entered);
    _mm_storeu_si128(to_bytes, leaving);
#else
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
                cell.temp = materials[material].paint_temp;
                cell.material = material;
                cell.color = random_color(material);
            }
        }
    }
}
