#pragma once

#include "sand/particles.hpp"

// Part of the step: a mechanism of the newer materials (see mechanisms.hpp).

namespace step {

// Touching one of `soil` and one of `water`, it becomes sprouts_into with `chance` a step.
struct Sprouting {
    MaterialSet soil;
    MaterialSet water;
    MaterialID sprouts_into = MaterialID::Air;
    float chance = 0.0f;
};

inline Sprouting sprouting_of(const MaterialConduct& conduct) {
    return {conduct.soil, conduct.water, conduct.sprouts_into, conduct.sprout_chance};
}

// Growth: touching its soil and water, it sprouts.
template <class Turn>
bool sprout(Turn& turn, const Sprouting& rule) {
    if (rule.chance > 0.0f && turn.holding(rule.soil) != 0 && turn.holding(rule.water) != 0 &&
        turn.chance(rule.chance)) {
        return turn.turn_into(rule.sprouts_into);
    }
    return false;
}

}  // namespace step
