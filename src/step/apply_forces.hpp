#pragma once

#include "step/step_tables.hpp"

#include <algorithm>

// Part of the step: included by the step's own files alone, so that every visit is inlined
// whole.

namespace step {

// A particle's velocity in sixteenths of a cell a step, positive x rightward and positive y
// downward, as Particle keeps it in a byte each.
struct Velocity {
    int x = 0;
    int y = 0;
};

// What the world's forces do to a particle's velocity in a step: the one place they act, at the
// start of its move. Gravity draws what falls (powders, liquids) down by `gravity` sixteenths a
// step, up to a speed of nearly eight cells a step; what rises (gases) is lifted by `lift`, up to
// four cells a step. What neither falls nor rises feels neither.
struct Forces {
    static constexpr int gravity = 3;
    static constexpr int fastest_fall = 127;
    static constexpr int lift = 2;
    static constexpr int fastest_rise = 64;
};

inline void apply_forces(Velocity& velocity, const NaturalMaterial& material) {
    if (material.falls > 0) {
        velocity.y = std::min(velocity.y + Forces::gravity, Forces::fastest_fall);
    } else if (material.falls < 0) {
        velocity.y = std::max(velocity.y - Forces::lift, -Forces::fastest_rise);
    }
}

}  // namespace step
