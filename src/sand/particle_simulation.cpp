#include "sand/particle_simulation.hpp"

#include <cstdlib>
#include <iostream>

namespace {

// Loading this copy during static initialisation is what stops a run without a usable font
// before the catalogue is filled or any window opens.
sf::Font load_font_or_exit(const char* path) {
    sf::Font font;
    if (!font.loadFromFile(path)) {
        std::cerr << "Failed to open font from file" << std::endl;
        std::exit(EXIT_FAILURE);
    }
    return font;
}

}  // namespace

sf::Font arial = load_font_or_exit("fonts/Arial.ttf");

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
    static const std::array<sf::Vector2i, 8> offsets{{
        {-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1},
    }};
    Neighbors neighbors;
    for (const sf::Vector2i& offset : offsets) {
        const sf::Vector2i new_position = pos + offset;
        if (get_index(new_position) != -1) {
            neighbors.cells[neighbors.count++] = new_position;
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
