#pragma once

#include "sand/particles.hpp"
#include "step/heat.hpp"
#include "step/step_tables.hpp"
#include "tunables/tunables.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

// Part of the step: included by the step's own files alone, so that every visit is inlined
// whole.

namespace step {

// Heat exchange under the natural rules. Between two particles the lesser of their two shares
// (NaturalMaterial::conducts) of the difference passes; the world stands in a room at room
// temperature, and its air and everything beyond its edges are that room: a particle beside air
// or beside the edge gives its heat to the room through the lesser of its own share and the
// air's. What a particle takes changes its temperature by that over how much heat it holds.
class NaturalHeat {
public:
    NaturalHeat(const StepTables& tables, const NaturalMaterial& own, float temp)
        : natural(tables.natural),
          own(own.conducts),
          to_room(std::min(own.conducts, natural[MaterialID::Air].conducts)),
          temp(temp) {}
    // What side k gives.
    void take_from(std::size_t k, const Particle& other) {
        take_from(k, other.material, other.temp);
    }
    // What side k gives, holding `material` at `other_temp`.
    void take_from(std::size_t k, MaterialID material, float other_temp) {
        // Air is the room, whatever its cell holds: picked from a pair rather than by a branch,
        // which would go either way at random in a busy world.
        const std::array<float, 2> either = {other_temp, tunables.room_temperature};
        other_temp = either[material == MaterialID::Air];
        const float share = std::min(own, natural[material].conducts);
        terms[k] = share * (other_temp - temp);
    }
    // Side k lies on the world's edge.
    void take_from_room(std::size_t k) { terms[k] = to_room * (tunables.room_temperature - temp); }
    // The four summed in pairs, rather than one after another, so that the additions need not
    // wait for each other.
    float temperature(const NaturalMaterial& material) const {
        const float sum = (terms[0] + terms[1]) + (terms[2] + terms[3]);
        // Within the range heat exchange keeps, as clamp_temperature does, without a branch.
        return std::min(std::max(temp + sum * material.per_heat, tunables.coldest),
                        tunables.hottest);
    }

private:
    const Table<NaturalMaterial, MaterialID>& natural;
    float own;
    float to_room;
    float temp;
    std::array<float, 4> terms{};
};

}  // namespace step
