#pragma once

#include "sand/particles.hpp"

// Part of the step: a mechanism of the newer materials (see mechanisms.hpp).

namespace step {

// The drain swallows every particle that can move (one of the tables' movable) and touches it.
struct Draining {
    bool drains = false;
};

inline Draining draining_of(const MaterialConduct& conduct) {
    return {conduct.drains};
}

template <class Turn>
void drain(Turn& turn, const Draining& rule) {
    if (!rule.drains) {
        return;
    }
    for (unsigned movers = turn.holding(turn.tables.movable); movers != 0; movers &= movers - 1) {
        turn.neighbor_becomes(Turn::lowest(movers), MaterialID::Air);
    }
}

}  // namespace step
