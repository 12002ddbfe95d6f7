#include "sand/particle_simulation.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <random>
#include <utility>

namespace {

// Loading this copy during static initialisation is what stops a run without a usable font
// before the catalogue is filled or any window opens.
sf::Font load_font_or_exit(const char* path) {
    sf::Font font;
    if (!font.loadFromFile(path)) {
        std::cerr << font_error << std::endl;
        std::exit(EXIT_FAILURE);
    }
    return font;
}

// The 3 x 3 block around a cell is numbered row by row from the row above, 0 to 8; move 4 is the
// cell itself. Neighbour lists give the other eight in this order, and movement numbers its moves
// by it. Worked out rather than looked up, so that with a known move the step is a constant.
constexpr int block_moves = 9;
constexpr int stay_move = 4;
inline sf::Vector2i move_step(int move) {
    return {move % 3 - 1, move / 3 - 1};
}

// The value where keep holds and +0 elsewhere, decided without a branch.
float zero_unless(float value, bool keep) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    bits &= 0u - static_cast<std::uint32_t>(keep);
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

sf::Font arial = load_font_or_exit(font_path);

ParticleSimulation::ParticleSimulation(sf::Vector2i size) : size(size) {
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
    : size(size), particle_layers(std::move(cells)), step_count(step_count) {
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
    if (away_from_edges(pos)) {
        // Every neighbour exists: no check per neighbour.
        const int index = pos.y * size.x + pos.x;
#pragma GCC unroll 9
        for (int move = 0; move < block_moves; ++move) {
            if (move != stay_move) {
                const sf::Vector2i step = move_step(move);
                neighbors.cells[neighbors.count] = pos + step;
                neighbors.indices[neighbors.count] = index + step.y * size.x + step.x;
                ++neighbors.count;
            }
        }
        return neighbors;
    }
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
    const int cell_stride = cell_px + gap;
    // Integer division truncates toward zero, so positions up to one stride left of or above the
    // grid still land on row or column 0.
    const int index = get_index(position / cell_stride);
    if (index == -1) {
        return ParticleInformation{};
    }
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
    const int cell_stride = cell_px + gap;
    // The cell the overlay describes for the same position.
    const int index = get_index(position / cell_stride);
    if (index == -1) {
        return std::nullopt;
    }
    return particle_layers[static_cast<std::size_t>(index)].material;
}

// Flattened: every call a step makes is inlined into it, so the compiler sees each visit whole
// (the neighbour list, for one, never has to be written out) and no visit pays for a call.
[[gnu::flatten]] void ParticleSimulation::update() {
    ++step_count;
    for (Particle& particle : particle_layers) {
        particle.moved = false;
    }
    // Bottom row first, so a particle that falls lands in a row already swept and is not visited
    // again. The order never alternates or shuffles: the only randomness of a step is in gen.
    for (int y = size.y - 1; y >= 0; --y) {
        for (int x = 0; x < size.x; ++x) {
            // Air is passed over here as well, sparing the call a visit would make for nothing.
            if (particle_layers[static_cast<std::size_t>(y * size.x + x)].material !=
                MaterialID::Air) {
                update_particle({x, y});
            }
        }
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
    const Neighbors surroundings = get_surroundings(coordinate);
    update_temp(particle, coordinate_index, surroundings);
    update_material(particle, coordinate_index);
    update_movement(particle, coordinate, coordinate_index);
}

void ParticleSimulation::update_temp(Particle& particle, int coordinate_index,
                                     const Neighbors& surroundings) {
    const float temp_transfer = 0.1f;
    float delta = 0.0f;
    const auto take_heat_from = [&](int neighbor_index) {
        // Read from the grid now, so neighbours already visited in this sweep give their new
        // temperature.
        const Particle& other = particle_layers[static_cast<std::size_t>(neighbor_index)];
        const float transfer = temp_transfer * (other.temp - particle.temp);
        // Air neither gives nor takes heat: its share becomes +0, which leaves delta exactly as
        // it was (delta starts at +0 and so can never be -0). Masked rather than skipped: in a
        // mixed scene whether a neighbour is air is a coin toss the processor cannot predict.
        delta = delta + zero_unless(transfer, other.material != MaterialID::Air);
    };
    if (surroundings.size() == surroundings.cells.size()) {
        // All eight, as for nearly every cell: a fixed count, unrolled, lets the compiler keep
        // the whole list in registers.
#pragma GCC unroll 8
        for (std::size_t k = 0; k < surroundings.cells.size(); ++k) {
            take_heat_from(surroundings.indices[k]);
        }
    } else {
        for (std::size_t k = 0; k < surroundings.size(); ++k) {
            take_heat_from(surroundings.indices[k]);
        }
    }
    Particle& cell = particle_layers[static_cast<std::size_t>(coordinate_index)];
    cell.temp = particle.temp + delta;
    if (cell.temp < -273.0f) {
        cell.temp = -273.0f;
    } else if (cell.temp > 5000.0f) {
        cell.temp = 5000.0f;
    }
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
    if (particle_layers[static_cast<std::size_t>(coordinate_index)].moved) {
        return;
    }
    const Material& material = materials[particle.material];
    const std::vector<std::uint8_t>& weights = behaviors[material.behavior].movement_weights;

    // Each move's weight, or 0 where the move is closed. Whether a move is open is a coin toss in
    // a mixed scene, so nothing here branches on it.
    std::array<int, block_moves> open_weights{};
    int total = 0;
    const auto consider = [&](int move, bool open) {
        const int weight = weights[static_cast<std::size_t>(move)] * open;
        open_weights[static_cast<std::size_t>(move)] = weight;
        total += weight;
    };
    // A particle enters only a cell it outweighs that has not moved yet in this step.
    const auto can_enter = [&](int index) {
        const Particle& target = particle_layers[static_cast<std::size_t>(index)];
        return !target.moved & (material.density > materials[target.material].density);
    };
    if (away_from_edges(coordinate)) {
#pragma GCC unroll 9
        for (int move = 0; move < block_moves; ++move) {
            const sf::Vector2i step = move_step(move);
            consider(move,
                     move == stay_move || can_enter(coordinate_index + step.y * size.x + step.x));
        }
    } else {
        for (int move = 0; move < block_moves; ++move) {
            const int index = get_index(coordinate + move_step(move));
            consider(move, move == stay_move || (index != -1 && can_enter(index)));
        }
    }
    if (total == 0) {
        return;
    }
    // One uniform draw over the weight total; the move taken is the first whose running total
    // exceeds it. These are the odds of a discrete distribution over the open moves in move
    // order, without building one on the heap every visit. Closed moves add nothing to the
    // running total, so the first move past the draw is always an open one.
    std::uniform_int_distribution<int> dist(0, total - 1);
    const int drawn = dist(gen);
    int move_index = 0;
    int running = 0;
#pragma GCC unroll 9
    for (const int weight : open_weights) {
        running += weight;
        move_index += running <= drawn;
    }
    if (move_index != stay_move) {
        swap(coordinate, coordinate + move_step(move_index));
    }
}

std::optional<sf::Vector2i> ParticleSimulation::brush_centre(sf::Vector2i position) const {
    const int cell_stride = cell_px + gap;
    // Strict comparisons on the far edges: a position exactly there still reaches the part of its
    // square that lies back inside the grid.
    if (position.x < 0 || position.y < 0 || position.x > size.x * cell_stride ||
        position.y > size.y * cell_stride) {
        return std::nullopt;
    }
    return position / cell_stride;
}

void ParticleSimulation::brush(int brush_size, sf::Vector2i position, MaterialID material) {
    const std::optional<sf::Vector2i> centre = brush_centre(position);
    if (!centre) {
        return;
    }
    const sf::Vector2i grid = *centre;
    const int half = brush_size / 2;
    // Only the part of the square inside the grid is walked: any int is a size, and the whole
    // square of a huge one would take billions of steps to skip cells off the grid. The centre
    // lies within one cell of the grid and |half| is at most INT_MAX / 2 + 1, so none of these
    // sums overflows. Off-grid cells draw no colour, so the cut keeps the order of the draws.
    const int first_i = std::max(-half, -grid.x);
    const int last_i = std::min(half, size.x - 1 - grid.x);
    const int first_j = std::max(-half, -grid.y);
    const int last_j = std::min(half, size.y - 1 - grid.y);
    // Columns outer, rows inner: this fixes the order in which the new colours draw from gen.
    for (int i = first_i; i <= last_i; ++i) {
        for (int j = first_j; j <= last_j; ++j) {
            const int x = grid.x + i;
            const int y = grid.y + j;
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
