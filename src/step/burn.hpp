#pragma once

#include "sand/particles.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>

// Part of the step: a mechanism of the newer materials (see mechanisms.hpp).

namespace step {

// Above ignition_temp it catches by itself; touching anything aflame it catches with
// catch_chance a step. It then burns for burn_steps steps at flame_temp or hotter, each step
// putting gives_off into the air above it with give_off_chance, and ends as burns_into.
struct Burning {
    bool burns = false;
    // What grows keeps its sap in the state above the steps left to burn (see sap_shift).
    bool keeps_sap = false;
    float ignition_temp = 0.0f;
    float catch_chance = 0.0f;
    std::uint8_t burn_steps = 0;
    float flame_temp = 0.0f;
    MaterialID burns_into = MaterialID::Air;
    MaterialID gives_off = MaterialID::Air;
    float give_off_chance = 0.0f;
    // Under the natural rules, the share of what burns out that leaves burns_into; the others
    // leave burnt_otherwise.
    float burnt_residue = 1.0f;
    MaterialID burnt_otherwise = MaterialID::Air;

    unsigned steps_left(std::uint8_t state) const {
        return keeps_sap ? state & burn_state_mask : state;
    }
};

inline Burning burning_of(const MaterialConduct& conduct, const NaturalConduct& natural) {
    return {conduct.burns,         keeps_sap(conduct),     conduct.ignition_temp,
            conduct.catch_chance,  conduct.burn_steps,     conduct.flame_temp,
            conduct.burns_into,    conduct.gives_off,      conduct.give_off_chance,
            natural.burnt_residue, natural.burnt_otherwise};
}

// What a particle that burns out leaves: under the natural rules only burnt_residue of them
// leave the residue (a draw only where that is less than all), the classic rules leave it always.
template <class Turn>
MaterialID burnt_into(Turn& turn, const Burning& rule) {
    if constexpr (Turn::natural) {
        if (rule.burnt_residue < 1.0f && !turn.chance(rule.burnt_residue)) {
            return rule.burnt_otherwise;
        }
    }
    return rule.burns_into;
}

// It starts to burn (losing any sap it held), as from the next step.
template <class Turn>
void catch_fire(Turn& turn, const Burning& rule) {
    turn.mark_changing(turn.cell);
    turn.cell.state = rule.burn_steps;
}

// The neighbours aflame as the step began, bit k for neighbour k: under the natural rules what
// the pass has changed counts as what it was.
template <class Turn>
unsigned aflame_around(Turn& turn) {
    unsigned lit = 0;
    if constexpr (Turn::natural) {
        // Unrolled, each neighbour's place a constant.
#pragma GCC unroll 8
        for (std::size_t k = 0; k < 8; ++k) {
            if (k < turn.ring.size()) {
                const Particle& p = turn.neighbor_view(k);
                lit |= unsigned{(p.state & turn.tables.burn_state_masks[p.material]) != 0} << k;
            }
        }
        const unsigned now =
            turn.holding_any(turn.tables.flame) | (turn.holding_any(turn.tables.burning) & lit);
        return (now & turn.settled_neighbors()) | turn.was_aflame_neighbors();
    } else {
        for (std::size_t k = 0; k < turn.ring.size(); ++k) {
            lit |= unsigned{turn.neighbor(k).state != 0} << k;
        }
        return turn.holding(turn.tables.flame) | (turn.holding(turn.tables.burning) & lit);
    }
}

// Burning: catching by its own heat or from anything aflame beside it, then burning at its
// flame's heat for its steps, giving off into the air above, and ending as what it burns into.
template <class Turn>
bool burn(Turn& turn, const Burning& rule) {
    if (!rule.burns) {
        return false;
    }
    Particle& cell = turn.cell;
    // The classic rules never give sap: the whole state counts the steps.
    if ((Turn::natural ? rule.steps_left(cell.state) : cell.state) > 0) {
        cell.temp = std::max(cell.temp, rule.flame_temp);
        // What burns fast raises the pressure of the air over it for every step it burns.
        turn.blast();
        if (rule.gives_off != MaterialID::Air && turn.chance(rule.give_off_chance)) {
            // Into the first air above it.
            for (std::size_t k = 0; k < turn.ring.size(); ++k) {
                Particle& up = turn.neighbor(k);
                if (turn.ring.above(k) && up.material == MaterialID::Air &&
                    (!Turn::natural || (up.pass_marks & pass_fresh) == 0)) {
                    turn.neighbor_becomes(k, rule.gives_off);
                    up.temp = rule.flame_temp;
                    break;
                }
            }
        }
        if (Turn::natural && rule.steps_left(cell.state) == 1) {
            // Burnt out: aflame to the end of this step.
            turn.mark_changing(cell);
        }
        if (--cell.state == 0) {
            return turn.turn_into(burnt_into(turn, rule));
        }
    } else if (cell.temp > rule.ignition_temp) {
        catch_fire(turn, rule);
    } else if (aflame_around(turn) != 0 && turn.chance(rule.catch_chance)) {
        catch_fire(turn, rule);
    }
    return false;
}

}  // namespace step
