#include "step/air_effects.hpp"

#include "step/changes.hpp"
#include "step/draws.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace step {
namespace {

// The greatest pressure either way over the air cell (ax, ay) and the four beside it: what a
// particle in it stands against. A wall that fills whole air cells holds no pressure of its
// own, and is pushed by the air beside it.
float pressure_around(const AirField& air, int ax, int ay) {
    const auto at = [&](int x, int y) {
        if (x < 0 || x >= air.columns || y < 0 || y >= air.rows) {
            return 0.0f;
        }
        return std::fabs(
            air.pressure[static_cast<std::size_t>(y) * static_cast<std::size_t>(air.columns) +
                         static_cast<std::size_t>(x)]);
    };
    return std::max({at(ax, ay), at(ax - 1, ay), at(ax + 1, ay), at(ax, ay - 1), at(ax, ay + 1)});
}

// What the pressure around it has pushed past its strength becomes what it shatters into,
// air cell by air cell in the field's order, each cell's particles row by row.
void shatter(StepWorld& world) {
    const AirTable& table = world.tables.air;
    const AirField& air = world.air->field;
    const int span = AirField::span;
    for (int ay = 0; ay < air.rows; ++ay) {
        for (int ax = 0; ax < air.columns; ++ax) {
            const float around = pressure_around(air, ax, ay);
            if (!(around > table.lowest_shatter)) {
                continue;
            }
            for (int y = ay * span; y < std::min((ay + 1) * span, world.height); ++y) {
                for (int x = ax * span; x < std::min((ax + 1) * span, world.width); ++x) {
                    Particle& cell = world.cells[static_cast<std::ptrdiff_t>(y) * world.width + x];
                    const AirMaterial& material = table.materials[cell.material];
                    if (around > material.shatters_above) {
                        // Its shade keyed as every natural draw is: the step takes no word from
                        // an engine.
                        const std::uint64_t word = world.draws.word(
                            static_cast<std::uint32_t>(y * world.width + x), DrawPurpose::Color, 1);
                        change_material(
                            world, cell, material.shatters_into, cell.temp,
                            keyed_color(world.catalogue.materials[material.shatters_into], word));
                    }
                }
            }
        }
    }
}

}  // namespace

bool air_after_sweep(StepWorld& world) {
    AirState& air = *world.air;
    if (step_air(air.field, air.work, world.tables.air, world.cells, world.width, world.height)) {
        shatter(world);
        return true;
    }
    return false;
}

}  // namespace step
