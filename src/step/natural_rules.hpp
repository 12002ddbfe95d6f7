#pragma once

#include "sand/particles.hpp"
#include "step/natural_heat.hpp"
#include "step/step_tables.hpp"

#include <array>
#include <cstddef>

// Part of the step: included by the step's own files alone, so that every visit is inlined
// whole.

namespace step {

// The natural rules' heat exchange, as a natural visit takes it (see NaturalChunk): with the
// four neighbours that share a side with the cell, read as they stand, and with the room beyond
// the edges `inside` says are there (step/natural_heat.hpp).
struct NaturalRules {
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
};

}  // namespace step
