#pragma once

#include "step/apply_forces.hpp"
#include "step/step_tables.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

// Part of the step: included by the step's own files alone, so that every visit is inlined
// whole. How a particle's velocity turns into cells travelled, and what a stop or a run along
// the ground does to it.

namespace step {

struct Momentum {
    // A liquid that flows sideways runs on at least this fast, so that it keeps its way until
    // something stops it.
    static constexpr int flowing = 48;
    // The most a particle's velocity holds on either axis.
    static constexpr int fastest = 127;
};

// The whole cells a particle travels in a step at `speed` sixteenths a step: the fraction is
// rounded up or down by `fraction`, four random bits, so that on average it travels its speed.
inline int cells_at(int speed, std::uint64_t fraction) {
    return (std::abs(speed) + static_cast<int>(fraction & 15u)) >> 4;
}

// A particle stopped on its way down (for a gas, up) gives its speed partly to the sideways
// direction `side` (-1 or 1): a liquid most of it, so that it splashes and runs, a powder a
// quarter, so that a heap it lands on slumps. Its speed along the way it fell is gone.
inline void stop_fall(Velocity& velocity, int side, const NaturalMaterial& material) {
    const int speed = std::abs(velocity.y);
    const int given = material.spreads > 1 ? speed * 3 / 4 : speed / 4;
    velocity.x = std::clamp(velocity.x + side * given, -Momentum::fastest, Momentum::fastest);
    velocity.y = 0;
}

// What a sideways run leaves of the sideways speed: a liquid loses a sixteenth a step, a powder
// half, rubbing on what it slides over.
inline int slowed(int speed_x, const NaturalMaterial& material) {
    // Both worked out and one picked, with no branch on the material.
    const std::array<int, 2> either = {speed_x / 2, speed_x * 15 / 16};
    return either[material.spreads > 1];
}

}  // namespace step
