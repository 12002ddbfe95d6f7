#pragma once

#include "sand/particles.hpp"
#include "step/heat.hpp"
#include "tunables/tunables.hpp"

#include <algorithm>

// Part of the step: included by sand/particle_simulation.cpp alone, so that the step
// compiles as one unit and every visit is inlined whole.

namespace step {

// Heat exchange under the natural rules. Between two particles the lesser of their two shares
// (NaturalMaterial::conducts) of the difference passes; the world stands in a room at room
// temperature, and its air and everything beyond its edges are that room: a particle beside air
// or beside the edge gives its heat to the room through the lesser of its own share and the
// air's. What a particle takes changes its temperature by that over how much heat it holds.
class NaturalHeat {
public:
    NaturalHeat(const NaturalMaterial& own, float temp)
        : own(own.conducts),
          to_room(std::min(own.conducts, natural_materials[MaterialID::Air].conducts)),
          temp(temp) {}
    void take_from(const Particle& other) {
        // Air is the room, whatever its cell holds: the branch becomes a select.
        const bool air = other.material == MaterialID::Air;
        const float other_temp = air ? tunables.room_temperature : other.temp;
        const float share = std::min(own, natural_materials[other.material].conducts);
        sum += share * (other_temp - temp);
    }
    // A side that lies beyond the world's edge.
    void take_from_room() { sum += to_room * (tunables.room_temperature - temp); }
    float temperature(const NaturalMaterial& material) const {
        return clamp_temperature(temp + sum * material.per_heat);
    }

private:
    float own;
    float to_room;
    float temp;
    float sum = 0.0f;
};

}  // namespace step
