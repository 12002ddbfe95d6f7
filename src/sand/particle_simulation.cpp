/*
 * Holds a world of particles as one flat array of cells and advances it a step at a time, under
 * either the classic or the natural rules. update raises the step count, gathers the cells,
 * counts, tables and source of draws into a step::StepWorld, and hands that to the step of the
 * rules in force; the natural step also gets the air and the sleep state. update_particle works
 * out one cell's visit directly on the grid: heat first, then the change of material, then the
 * move. Positions become array indices through get_index, whose -1 marks a place off the grid.
 */
#include "sand/particle_simulation.hpp"

#include "catalogue/particle_states.hpp"
#include "step/heat.hpp"
#include "step/step.hpp"
#include "step/step_tables.hpp"
#include "tunables/tunables.hpp"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <utility>

namespace {

// The 3 x 3 block around a cell is numbered row by row from the row above, 0 to 8; move 4 is the
// cell itself.
constexpr int block_moves = 9;
constexpr int stay_move = 4;
// The remainder gives the column and the quotient the row, each shifted to run from -1 to 1: move
// 5 gives {5 % 3 - 1, 5 / 3 - 1} = {1, 0}, the cell to the right, and move 7 gives {0, 1}, the
// next row.
sf::Vector2i move_step(int move) {
    return {move % 3 - 1, move / 3 - 1};
}

}  // namespace

ParticleSimulation::ParticleSimulation(sf::Vector2i size)
    : ParticleSimulation(size, builtin_catalogue()) {}

// Members are built in the order the class declares them, and several read earlier ones: tables
// needs catalogue, air_work needs air, and row_order needs tables. The tables are made from
// this->catalogue because the parameter of the same name has already been moved from.
ParticleSimulation::ParticleSimulation(sf::Vector2i size,
                                       std::shared_ptr<const Catalogue> catalogue)
    : size(size),
      catalogue(std::move(catalogue)),
      tables(step_tables_for(this->catalogue)),
      geometry(size),
      cell_px(static_cast<std::uint16_t>(geometry.cell_px())),
      gap(static_cast<std::uint16_t>(geometry.gap())),
      air(size),
      air_work(air),
      natural_state(size.x, size.y),
      row_order(step::row_order_size(*tables, size.x)) {
    const int len = size.x * size.y;
    particle_layers.resize(static_cast<std::size_t>(len));
    for (int index = 0; index < len; ++index) {
        Particle particle;
        particle.temp = tunables.room_temperature;
        particle.material = MaterialID::Air;
        particle_layers[static_cast<std::size_t>(index)] = particle;
    }
}

// Only the cells, the step count and the catalogue are restored here. The rules start as classic,
// the seed as 0 and the air as new, so a caller that saved others sets them afterwards.
ParticleSimulation::ParticleSimulation(sf::Vector2i size, std::vector<Particle> cells,
                                       std::uint64_t step_count,
                                       std::shared_ptr<const Catalogue> catalogue)
    : size(size),
      particle_layers(std::move(cells)),
      catalogue(std::move(catalogue)),
      tables(step_tables_for(this->catalogue)),
      geometry(size),
      cell_px(static_cast<std::uint16_t>(geometry.cell_px())),
      gap(static_cast<std::uint16_t>(geometry.gap())),
      step_count(step_count),
      air(size),
      air_work(air),
      natural_state(size.x, size.y),
      row_order(step::row_order_size(*tables, size.x)) {
    for (Particle& particle : particle_layers) {
        particle.moved = false;
    }
}

// x and y are tested separately because an x past the edge would otherwise land in another row: in
// a world 10 wide, {3, 2} is index 23, but {10, 2} would give 30, which is {0, 3}.
int ParticleSimulation::get_index(sf::Vector2i position) const {
    if (position.x < 0 || position.x >= size.x || position.y < 0 || position.y >= size.y) {
        return -1;
    }
    return position.y * size.x + position.x;
}

// Undoes get_index: in a world 10 wide, index 23 gives {3, 2}. An index outside the grid gives
// {-1, -1}, which get_index in turn maps to -1.
sf::Vector2i ParticleSimulation::get_coordinate(int index) const {
    if (index < 0 || index >= size.x * size.y) {
        return {-1, -1};
    }
    return {index % size.x, index / size.x};
}

// Collects the neighbours inside the grid, packed from the front in move order, so only the first
// count entries are filled. In a grid of at least 3 x 3, an inner cell has 8, an edge cell 5 and a
// corner 3.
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

// Exchanges whole particles, so temperature, colour and state travel with the material, and the
// counts need no change. Both positions must lie inside the grid, as the indices are used
// unchecked. The moved flags go on after the exchange and keep update_movement from moving either
// particle again or choosing it as a target.
void ParticleSimulation::swap(sf::Vector2i a, sf::Vector2i b) {
    Particle& cell_a = particle_layers[static_cast<std::size_t>(get_index(a))];
    Particle& cell_b = particle_layers[static_cast<std::size_t>(get_index(b))];
    const Particle particle_a = cell_a;
    cell_a = cell_b;
    cell_b = particle_a;
    cell_a.moved = true;
    cell_b.moved = true;
}

void ParticleSimulation::count_change(MaterialID before, MaterialID after) const {
    step::count_change(counts, *tables, before, after);
}

// Can be const because counts is mutable: a query may trigger a full recount, while known counts
// are used as they stand.
void ParticleSimulation::count_particles() const {
    if (!counts.known) {
        step::count_cells(counts, *tables, particle_layers);
    }
}

std::size_t ParticleSimulation::get_particle_count() const {
    count_particles();
    return counts.particles;
}

// A position over no cell gives a default ParticleInformation. An air cell still counts as valid
// and is described like any other.
ParticleInformation ParticleSimulation::get_particle_information(sf::Vector2i position) const {
    const std::optional<sf::Vector2i> cell = geometry.cell_under(position);
    if (!cell) {
        return ParticleInformation{};
    }
    const int index = get_index(*cell);
    const Particle particle = particle_layers[static_cast<std::size_t>(index)];
    const Material& material = catalogue->materials[particle.material];
    ParticleInformation info;
    info.valid_particle = true;
    info.material_name = material.identifier;
    info.behavior_name = catalogue->behaviors[material.behavior].identifier;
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

step::StepWorld ParticleSimulation::step_world(Mt19937& engine) {
    // A write from outside leaves the counts to be counted again, and may have changed any cell:
    // every chunk of the natural step wakes.
    if (!counts.known) {
        natural_state.wake_all();
    }
    count_particles();
    // The cells and row_order are handed over as raw pointers, so neither vector may be resized
    // while this value is in use. The air pointer starts null; update fills it in for the natural
    // rules.
    return step::StepWorld{particle_layers.data(),
                           size.x,
                           size.y,
                           step_count,
                           counts,
                           *catalogue,
                           *tables,
                           engine,
                           row_order.data(),
                           KeyedDraws(seed, step_count),
                           nullptr};
}

AirState ParticleSimulation::air_state() {
    // The rows are marked before the AirState is put together, and the result goes with it as
    // flowing.
    const bool flowing = mark_flowing_rows(air, air_work.flowing_rows);
    return AirState{air, air_work, tables->air, KeyedDraws(seed, step_count), flowing};
}

void ParticleSimulation::update(Mt19937& engine) {
    // The count stops at its largest value rather than wrapping to 0: a world that old still
    // runs, and its count still says it is at least that old.
    if (step_count != std::numeric_limits<std::uint64_t>::max()) {
        // Raised before step_world and air_state run, so both key their draws with the number of
        // the step now being made: the first step of a new world uses 1.
        ++step_count;
    }
    step::StepWorld world = step_world(engine);
    if (rules == Rules::Natural) {
        // The step reaches the air through a pointer to this local, which therefore has to live
        // until natural_step returns.
        AirState air_now = air_state();
        world.air = &air_now;
        step::natural_step(world, natural_state);
    } else {
        step::classic_step(world);
    }
}

// Going to the natural rules only wakes the chunks. Going to the classic ones also resets the air
// and rewrites the cells, even if the world was classic already.
void ParticleSimulation::set_rules(Rules new_rules) {
    rules = new_rules;
    natural_state.wake_all();
    if (rules != Rules::Classic) {
        return;
    }
    // The classic rules have no air: it comes to rest.
    air = AirField(size);
    for (Particle& particle : particle_layers) {
        const MaterialTraits& traits = catalogue->traits[particle.material];
        // For these materials the state byte is reduced to the burn steps left in it, which drops
        // the sap while a burning particle goes on burning.
        if (keeps_sap(traits)) {
            particle.state = static_cast<std::uint8_t>(burn_steps_left(traits, particle.state));
        }
        // Nor does anything move of its own speed there.
        particle.velocity_x = 0;
        particle.velocity_y = 0;
    }
}

void ParticleSimulation::update_particle(sf::Vector2i coordinate) {
    const int coordinate_index = get_index(coordinate);
    if (particle_layers[static_cast<std::size_t>(coordinate_index)].material == MaterialID::Air) {
        return;
    }
    // The copy keeps the temperature the particle had when the visit began: heat exchange writes
    // only the grid cell, and the phase change tests the thresholds against this older value.
    Particle particle = particle_layers[static_cast<std::size_t>(coordinate_index)];
    // Heat, material and movement share one copy of the particle, so the order matters: a particle
    // that changes material here moves with the density and weights of its new one.
    const Neighbors surroundings = get_surroundings(coordinate);
    update_temp(particle, coordinate_index, surroundings);
    update_material(particle, coordinate_index);
    update_movement(particle, coordinate, coordinate_index);
}

void ParticleSimulation::update_temp(Particle& particle, int coordinate_index,
                                     const Neighbors& surroundings) {
    // The exchange starts from the temperature in the copy and sums over the neighbours. Only this
    // cell's temperature is written; the neighbours are read and left as they are.
    step::HeatExchange heat(particle.temp);
    for (std::size_t k = 0; k < surroundings.size(); ++k) {
        // Read from the grid now, so neighbours already visited in this sweep give their new
        // temperature.
        heat.take_from(particle_layers[static_cast<std::size_t>(surroundings.indices[k])]);
    }
    Particle& cell = particle_layers[static_cast<std::size_t>(coordinate_index)];
    cell.temp = step::clamp_temperature(particle.temp + heat.delta());
}

void ParticleSimulation::update_material(Particle& particle, int coordinate_index) {
    // The push past the threshold keeps a particle that has just changed from changing straight
    // back while its temperature sits near the threshold.
    const float launchpad = tunables.phase_push;
    // Both tests use the thresholds of the material held on entry, so a particle changes at most
    // once per visit. The comparisons are strict: a temperature exactly on a threshold changes
    // nothing.
    const Material& entry = catalogue->materials[particle.material];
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
    particle.color = material_color(catalogue->materials[new_material], gen);
    particle.state = initial_state(*catalogue, new_material);
    // The whole copy goes back to the grid, so the cell ends at the temperature from before the
    // exchange plus or minus the push, in place of the value update_temp stored.
    particle_layers[static_cast<std::size_t>(coordinate_index)] = particle;
}

void ParticleSimulation::update_movement(Particle& particle, sf::Vector2i coordinate,
                                         int coordinate_index) {
    // Move by move, with the library's own distribution: the step's faster visits are held to
    // this one, cell by cell and word by word of gen.
    if (particle_layers[static_cast<std::size_t>(coordinate_index)].moved) {
        return;
    }
    // The behaviour's weights are indexed by move number, so it needs nine of them, row by row
    // with staying in the middle.
    const Material& material = catalogue->materials[particle.material];
    const std::vector<std::uint8_t>& weights =
        catalogue->behaviors[material.behavior].movement_weights;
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
            // A target must be strictly less dense, so particles of equal density never trade
            // places. Staying put skips this test.
            if (target.moved ||
                !(material.density > catalogue->materials[target.material].density)) {
                continue;
            }
        }
        valid_moves.push_back(i);
        valid_weights.push_back(weight);
    }
    // With no candidate, the choice below would index an empty list; returning here also leaves
    // gen untouched.
    if (valid_moves.empty()) {
        return;
    }
    std::discrete_distribution<int> dist(valid_weights.begin(), valid_weights.end());
    // The draw is a position in valid_moves, not a move number. With moves {4, 7} and weights {1,
    // 3}, a choice of 1 comes up three times in four and means move 7, a swap with the cell in the
    // next row.
    const int choice = dist(gen);
    const int move_index = valid_moves[static_cast<std::size_t>(choice)];
    if (move_index != stay_move) {
        swap(coordinate, coordinate + move_step(move_index));
    }
}
