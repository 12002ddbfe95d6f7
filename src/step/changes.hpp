#pragma once

#include "catalogue/catalogue.hpp"
#include "platform/values.hpp"
#include "sand/particles.hpp"
#include "step/heat.hpp"
#include "step/step.hpp"
#include "step/step_tables.hpp"
#include "tunables/tunables.hpp"

#include <cstddef>
#include <cstdint>

// Part of the step: included by the step's own files alone, so that every visit is inlined
// whole. What every change of a cell's material does, whatever makes it.

namespace step {

inline void count_material_change(CellCounts& counts, const StepTables& tables, MaterialID before,
                                  MaterialID after) {
    counts.particles += static_cast<std::size_t>(after != MaterialID::Air);
    counts.particles -= static_cast<std::size_t>(before != MaterialID::Air);
    counts.active += static_cast<std::size_t>(tables.materials[after].active);
    counts.active -= static_cast<std::size_t>(tables.materials[before].active);
    counts.wide += static_cast<std::size_t>(is_wide(after));
    counts.wide -= static_cast<std::size_t>(is_wide(before));
}

// The state a new particle of `material` starts with: its whole life for what ages, else 0.
inline std::uint8_t first_state(const Catalogue& catalogue, MaterialID material) {
    const MaterialTraits& traits = catalogue.traits.data[static_cast<std::size_t>(material)];
    return traits.state_use == StateUse::Life ? traits.lifetime : std::uint8_t{0};
}

// A new particle's own shade, three draws from the step's engine.
inline sf::Color fresh_color(StepWorld& world, MaterialID material) {
    return material_color(world.catalogue.materials.data[static_cast<std::size_t>(material)],
                          world.engine);
}

// The cell becomes a particle of `into`, in its first state and coloured `color`, at `temp`.
inline void change_material(StepWorld& world, Particle& cell, MaterialID into, float temp,
                            sf::Color color) {
    count_material_change(world.counts, world.tables, cell.material, into);
    cell.material = into;
    cell.color = color;
    cell.state = first_state(world.catalogue, into);
    cell.temp = temp;
}
// The same, in a new colour drawn from the step's engine.
inline void change_material(StepWorld& world, Particle& cell, MaterialID into, float temp) {
    change_material(world, cell, into, temp, fresh_color(world, into));
}

// The cell at `index` becomes a new particle of `material`, coloured `color`, in its first
// state and at rest. Fresh air, as the brush leaves it; anything else keeps the heat it had,
// within the range heat exchange keeps.
inline void become(StepWorld& world, int index, MaterialID material, sf::Color color) {
    Particle& cell = world.cells[index];
    count_material_change(world.counts, world.tables, cell.material, material);
    cell.material = material;
    cell.color = color;
    cell.state = first_state(world.catalogue, material);
    cell.velocity_x = 0;
    cell.velocity_y = 0;
    cell.temp =
        material == MaterialID::Air ? tunables.room_temperature : clamp_temperature(cell.temp);
}

}  // namespace step
