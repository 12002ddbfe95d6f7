#pragma once

#include "sand/particles.hpp"

#include <cstdint>

// Part of the step: a mechanism of the newer materials (see mechanisms.hpp).

namespace step {

// A particle lives `lifetime` steps (0: for ever), then becomes ages_into.
struct Ageing {
    std::uint8_t lifetime = 0;
    MaterialID ages_into = MaterialID::Air;
};

inline Ageing ageing_of(const MaterialConduct& conduct) {
    return {conduct.lifetime, conduct.ages_into};
}

// A particle with a lifetime counts it down, and at its end becomes what it ages into.
template <class Turn>
bool age(Turn& turn, const Ageing& rule) {
    if (rule.lifetime == 0) {
        return false;
    }
    if (turn.cell.state <= 1) {
        return turn.turn_into(rule.ages_into);
    }
    --turn.cell.state;
    return false;
}

}  // namespace step
