#pragma once

#include "random/mt19937.hpp"
#include "sand/particles.hpp"
#include "step/natural_flow.hpp"
#include "step/natural_heat.hpp"
#include "step/step_tables.hpp"
#include "step/sweep_block.hpp"

#include <array>
#include <cstddef>

// Part of the step: included by the step's own files alone, so that every visit is inlined
// whole.

namespace step {

// The natural rules, the player's world, as the sweep asks for them (see Sweep): heat with the
// four sides and the room (step/natural_heat.hpp), the phase change at the natural thresholds
// tested against the new temperature, a move drawn with one word of the engine, liquids and
// gases flowing sideways as far as their material spreads (step/natural_flow.hpp), and each row
// swept in a direction drawn from the engine, one bit a row, so that neither side is favoured.
struct NaturalRules {
    static constexpr bool natural = true;
    static constexpr bool alternates_rows = true;
    static constexpr bool flows = true;
    // Past the upper threshold the lower one is not tested.
    static constexpr bool tests_both_thresholds = false;

    // A particle that has moved into a cell not yet visited has had its visit in this step where
    // it was: each particle exchanges heat once a step, and moves once.
    static bool passes_over(MaterialID material, bool moved) {
        return (material == MaterialID::Air) | moved;
    }
    static const NaturalMaterial& thresholds(const StepTables& tables, MaterialID material) {
        return tables.natural[material];
    }
    static float tested(float /*start*/, float exchanged) { return exchanged; }

    // Heat with the four neighbours that share a side with the cell, read as they stand, and
    // with the room beyond the edges `inside` says are there.
    template <class Inside, class Neighbor>
    static float exchanged(const StepTables& tables, MaterialID material, float temp, Inside inside,
                           Neighbor neighbor) {
        const NaturalMaterial& own = tables.natural[material];
        NaturalHeat heat(tables, own, temp);
        constexpr std::array<int, 4> sides = {1, 3, 4, 6};
#pragma GCC unroll 4
        for (std::size_t s = 0; s < sides.size(); ++s) {
            if (inside(sides[s])) {
                heat.take_from(s, neighbor(sides[s]));
            } else {
                heat.take_from_room(s);
            }
        }
        return heat.temperature(own);
    }
    static float exchanged(const StepTables& tables, const SweepBlock& block, MaterialID material) {
        return natural_block_temperature(tables.natural, block, tables.natural[material]);
    }

    static int draw(const StepTables& tables, const StepMaterial& mover, unsigned open,
                    Mt19937& engine) {
        return natural_draw(tables, mover, open, engine);
    }
};

}  // namespace step
