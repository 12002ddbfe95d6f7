#pragma once

#include "sand/particles.hpp"

#include <cstddef>
#include <cstdint>

// Part of the step: a mechanism of the newer materials (see mechanisms.hpp), under the natural
// rules only.

namespace step {

// Growing upward. A particle without sap that touches one of `drinks` drinks it with
// drink_chance a step (what it drinks becomes that material's drunk_into) and then holds
// sap_per_drink units of sap, in its state above the steps left to burn (see sap_shift). A unit
// a step climbs to a particle of its material above it that has room for one; a particle with sap
// and none of its material above grows into the air above it with grow_chance a step, the new
// particle taking the rest of the sap, unless one of `drowned_by` lies above it. A particle whose
// own material above has no room for its sap grows beside it with branch_chance a step as well.
struct Growing {
    bool grows = false;
    MaterialSet drinks;
    float drink_chance = 0.0f;
    std::uint8_t sap_per_drink = 0;
    float grow_chance = 0.0f;
    MaterialSet drowned_by;
    float branch_chance = 0.0f;
};

inline Growing growing_of(const MaterialConduct& conduct) {
    return {keeps_sap(conduct),  conduct.drinks,     conduct.drink_chance, conduct.sap_per_drink,
            conduct.grow_chance, conduct.drowned_by, conduct.branch_chance};
}

namespace growing {

inline unsigned burn_steps(std::uint8_t state) {
    return state & burn_state_mask;
}
inline unsigned sap(std::uint8_t state) {
    return static_cast<unsigned>(state) >> sap_shift;
}

// A particle without sap drinks.
template <class Turn>
void drink(Turn& turn, const Growing& rule) {
    const unsigned water = turn.holding(rule.drinks);
    if (water != 0 && turn.chance(rule.drink_chance)) {
        const std::size_t k = Turn::lowest(water);
        turn.neighbor_becomes(k, turn.world.catalogue.traits[turn.neighbor(k).material].drunk_into);
        turn.cell.state = static_cast<std::uint8_t>(rule.sap_per_drink << sap_shift);
    }
}

// What climbing did: there was none of its material above, a unit climbed, or every particle of
// its material above was full (or burning).
enum class Climb { NoneAbove, Climbed, Full };

// A unit of sap up to the particle of its material straight above first, then, past whatever
// stands straight above, to either above beside it. With air straight above it is a top, as a
// branch beside a stem is.
template <class Turn>
Climb climb(Turn& turn, const Growing& rule, unsigned above, unsigned straight) {
    const MaterialSet own = material_bit(turn.material);
    if ((turn.holding_any(own) & above) == 0 ||
        (turn.holding(material_bit(MaterialID::Air)) & straight) != 0) {
        return Climb::NoneAbove;
    }
    const unsigned open = turn.holding(own) & above;
    for (unsigned order : {open & straight, open & ~straight}) {
        for (; order != 0; order &= order - 1) {
            Particle& up = turn.neighbor(Turn::lowest(order));
            if (burn_steps(up.state) == 0 && sap(up.state) < rule.sap_per_drink) {
                turn.mark_changing(up);
                up.state = static_cast<std::uint8_t>(up.state + (1u << sap_shift));
                turn.cell.state = static_cast<std::uint8_t>(turn.cell.state - (1u << sap_shift));
                return Climb::Climbed;
            }
        }
    }
    return Climb::Full;
}

// A top of a branching material with its own material beside it on one side only (a branch
// and its stem, just forked) grows into the air above on the other side, so that the two part;
// else into `into`.
template <class Turn>
unsigned spread_away(Turn& turn, unsigned air, unsigned above, unsigned leftward,
                     unsigned rightward, unsigned into) {
    unsigned beside = 0;
    for (std::size_t k = 0; k < turn.ring.size(); ++k) {
        beside |= unsigned{turn.ring.beside(k)} << k;
    }
    const unsigned own = turn.holding(material_bit(turn.material)) & beside;
    const unsigned up_left = air & above & leftward;
    const unsigned up_right = air & above & rightward;
    if ((own & leftward) != 0 && (own & rightward) == 0 && up_right != 0) {
        return up_right;
    }
    if ((own & rightward) != 0 && (own & leftward) == 0 && up_left != 0) {
        return up_left;
    }
    return into;
}

}  // namespace growing

// Drinking, the sap climbing a unit a step, and a new particle in the air above the top.
template <class Turn>
void grow(Turn& turn, const Growing& rule) {
    if (!rule.grows || growing::burn_steps(turn.cell.state) != 0) {
        return;
    }
    const unsigned sap = growing::sap(turn.cell.state);
    if (sap == 0) {
        growing::drink(turn, rule);
        return;
    }
    unsigned above = 0;
    unsigned straight = 0;
    // The neighbours to the left, above and beside, and to the right.
    unsigned leftward = 0;
    unsigned rightward = 0;
    for (std::size_t k = 0; k < turn.ring.size(); ++k) {
        above |= unsigned{turn.ring.above(k)} << k;
        straight |= unsigned{turn.ring.straight_above(k)} << k;
        leftward |= unsigned{turn.ring.column_offset(k) < 0} << k;
        rightward |= unsigned{turn.ring.column_offset(k) > 0} << k;
    }
    const growing::Climb climbed = growing::climb(turn, rule, above, straight);
    // Where what lies above has no room for the sap, it waits, or, with branch_chance, shoots
    // out beside the stem: a branch.
    if (climbed == growing::Climb::Climbed ||
        (climbed == growing::Climb::Full && rule.branch_chance <= 0.0f)) {
        return;
    }
    // The top (or the foot of a branch): into the air straight above, or past what stands
    // there, into the air beside it, either side alike; not under water.
    const unsigned air = turn.holding(material_bit(MaterialID::Air)) & above;
    if (air == 0 || (turn.holding_any(rule.drowned_by) & above) != 0 ||
        !turn.chance(rule.grow_chance) ||
        (climbed == growing::Climb::Full && !turn.chance(rule.branch_chance))) {
        return;
    }
    unsigned into = air & straight;
    if (rule.branch_chance > 0.0f) {
        into = growing::spread_away(turn, air, above, leftward, rightward, into);
    }
    if (into == 0) {
        into = air;
        if (__builtin_popcount(into) > 1 && turn.chance(0.5f)) {
            into &= into - 1;
        }
    }
    const std::size_t k = Turn::lowest(into);
    turn.neighbor_becomes(k, turn.material);
    turn.neighbor(k).state = static_cast<std::uint8_t>((sap - 1) << sap_shift);
    turn.cell.state = 0;
}

}  // namespace step
