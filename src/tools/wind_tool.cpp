/*
 * Turns a drag's direction and duration into one flow vector and adds it to each air cell in the
 * brush's range.
 */
#include "tools/wind_tool.hpp"

#include "air/air_step.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

bool blow_wind(AirField& air, const CellBlock& brush, sf::Vector2f direction, float seconds) {
    const float length = std::hypot(direction.x, direction.y);
    // The negated comparisons stop NaN as well, and a zero length must not reach the division
    // below.
    if (!(length > 0.0f) || !(seconds > 0.0f) || brush.empty() || air.cells() == 0) {
        return false;
    }
    // Direction (3, 4) for 0.5 seconds has length 5 and strength 0.6, so (1.8, 2.4) is added, a
    // flow of 3.
    const float strength = wind_per_second * seconds / length;
    const float add_x = direction.x * strength;
    const float add_y = direction.y * strength;
    const float limit = air_tunables.flow_limit;
    const int span = AirField::span;
    const int x0 = std::max(brush.min.x / span, 0);
    const int y0 = std::max(brush.min.y / span, 0);
    const int x1 = std::min(brush.max.x / span, air.columns - 1);
    const int y1 = std::min(brush.max.y / span, air.rows - 1);
    bool changed = false;
    for (int ay = y0; ay <= y1; ++ay) {
        for (int ax = x0; ax <= x1; ++ax) {
            const std::size_t k =
                static_cast<std::size_t>(ay) * static_cast<std::size_t>(air.columns) +
                static_cast<std::size_t>(ax);
            const float x = std::clamp(air.flow_x[k] + add_x, -limit, limit);
            const float y = std::clamp(air.flow_y[k] + add_y, -limit, limit);
            // Compared before the store, so flow already held at the limit counts as no change.
            changed |= x != air.flow_x[k] || y != air.flow_y[k];
            air.flow_x[k] = x;
            air.flow_y[k] = y;
        }
    }
    return changed;
}
