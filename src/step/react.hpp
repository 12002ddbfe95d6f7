#pragma once

#include "catalogue/catalogue.hpp"
#include "sand/particles.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

// Part of the step: a mechanism of the newer materials (see mechanisms.hpp).

namespace step {

// The reaction rows a material tries under one rule set, in the table's order, and every
// material those rows react with.
struct Reacting {
    std::vector<std::uint8_t> rows;
    MaterialSet with;
};

// The first reaction row and neighbour that come up, neighbours in list order, rows in the
// table's order; one reaction a step.
template <class Turn>
bool react(Turn& turn, const Reacting& rule) {
    for (unsigned candidates = turn.holding(rule.with); candidates != 0;
         candidates &= candidates - 1) {
        const std::size_t k = Turn::lowest(candidates);
        const Particle& other = turn.neighbor_view(k);
        for (const std::uint8_t row : rule.rows) {
            const Reaction& reaction = turn.world.catalogue.reactions[row];
            const float temp = turn.cell.temp;
            if (!contains(reaction.b, other.material) || !(temp >= reaction.min_temp) ||
                !(temp <= reaction.max_temp) || !turn.chance(reaction.chance)) {
                continue;
            }
            if (reaction.b_becomes != other.material) {
                turn.neighbor_becomes(k, reaction.b_becomes);
            }
            if (reaction.a_becomes != turn.material) {
                return turn.turn_into(reaction.a_becomes);
            }
            return false;
        }
    }
    return false;
}

}  // namespace step
