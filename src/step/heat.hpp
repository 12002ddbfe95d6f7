#pragma once

#include "sand/particles.hpp"
#include "tunables/tunables.hpp"

// Part of the step: included by the step's own files alone, so that every visit is inlined
// whole.

namespace step {

// Heat exchange's sum over the neighbours, in list order: each gives its share of the
// difference, toward its temperature. Air neither gives nor takes heat.
class HeatExchange {
public:
    explicit HeatExchange(float temp) : temp(temp) {}
    void take_from(const Particle& other) {
        if (other.material != MaterialID::Air) {
            sum = sum + temp_transfer * (other.temp - temp);
        }
    }
    float delta() const { return sum; }

private:
    static constexpr float temp_transfer = tunables.heat_share;
    float temp;
    float sum = 0.0f;
};

inline float clamp_temperature(float temp) {
    if (temp < tunables.coldest) {
        return tunables.coldest;
    }
    if (temp > tunables.hottest) {
        return tunables.hottest;
    }
    return temp;
}

}  // namespace step
