#include "sand/particle_simulation.hpp"

#include "step/heat.hpp"
#include "step/step_tables.hpp"
#include "tunables/tunables.hpp"

#include <algorithm>
#include <cstddef>

// What the tools do to the world's cells: the brush, painting, heating and lighting marked cells,
// and emptying the world. Every new colour is drawn from gen, in the order the cells are taken.

namespace {

// A painted particle's own shade, drawn from gen.
sf::Color brush_color(const Catalogue& catalogue, MaterialID material) {
    return material_color(catalogue.materials[material], gen);
}

}  // namespace

void ParticleSimulation::become(int index, MaterialID material, sf::Color color) {
    Particle& cell = particle_layers[static_cast<std::size_t>(index)];
    const MaterialTraits& traits = catalogue->traits[material];
    count_change(cell.material, material);
    cell.material = material;
    cell.color = color;
    cell.state = traits.state_use == StateUse::Life ? traits.lifetime : std::uint8_t{0};
    cell.velocity_x = 0;
    cell.velocity_y = 0;
    natural_state.wake_all();
    // Fresh air, as the brush leaves it; anything else keeps the heat it had, within the range
    // heat exchange keeps.
    cell.temp = material == MaterialID::Air ? tunables.room_temperature
                                            : step::clamp_temperature(cell.temp);
}

float ParticleSimulation::paint_temperature(MaterialID material) const {
    // Under the natural rules a material is painted where its natural thresholds leave it what it
    // is.
    return rules == Rules::Natural ? tables->natural[material].paint_temp
                                   : catalogue->materials[material].paint_temp;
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
                become(index, material, brush_color(*catalogue, material));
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
            become(index, material, brush_color(*catalogue, material));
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
    natural_state.wake_all();
    cells.for_each([&](sf::Vector2i at) {
        Particle& cell = particle_layers[static_cast<std::size_t>(get_index(at))];
        if (cell.material != MaterialID::Air) {
            cell.temp = step::clamp_temperature(cell.temp + degrees);
        }
    });
}

namespace {

bool lights(const Catalogue& catalogue, const Particle& cell) {
    return catalogue.traits[cell.material].burns && cell.state == 0;
}

// The igniter turns a switch on or off as it lights what burns.
bool flips(const Catalogue& catalogue, const Particle& cell) {
    return catalogue.traits[cell.material].switches;
}

}  // namespace

void ParticleSimulation::ignite_cells(const CellMask& cells) {
    natural_state.wake_all();
    cells.for_each([&](sf::Vector2i at) {
        Particle& cell = particle_layers[static_cast<std::size_t>(get_index(at))];
        if (flips(*catalogue, cell)) {
            cell.state ^= spark_top_bit;
        }
        if (lights(*catalogue, cell)) {
            const MaterialTraits& traits = catalogue->traits[cell.material];
            cell.state = traits.burn_steps;
            cell.temp = step::clamp_temperature(std::max(cell.temp, traits.flame_temp));
        }
    });
}

bool ParticleSimulation::ignite_changes(const CellMask& cells) const {
    bool changes = false;
    cells.for_each([&](sf::Vector2i at) {
        const Particle& cell = particle_layers[static_cast<std::size_t>(get_index(at))];
        changes = changes || lights(*catalogue, cell) || flips(*catalogue, cell);
    });
    return changes;
}

void ParticleSimulation::clear() {
    empty_cells();
    step_count = 0;
}

void ParticleSimulation::empty_cells() {
    for (Particle& cell : particle_layers) {
        cell = Particle{};
        cell.temp = tunables.room_temperature;
        cell.material = MaterialID::Air;
    }
    air = AirField(size);
    counts = CellCounts{};
    counts.known = true;
    natural_state.wake_all();
}
