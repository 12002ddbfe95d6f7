#pragma once

#include "platform/values.hpp"

#include <cstddef>
#include <vector>

// The air over a world: a coarse grid, one air cell for every span by span block of the world's
// cells, each with a pressure and the velocity of the air in it (cells a step). A new world's
// air is at rest: no pressure over the room's, no flow.
struct AirField {
    static constexpr int span = 4;

    int columns = 0;
    int rows = 0;
    std::vector<float> pressure;
    std::vector<float> flow_x;
    std::vector<float> flow_y;

    AirField() = default;
    explicit AirField(sf::Vector2i world_size)
        : columns((world_size.x + span - 1) / span),
          rows((world_size.y + span - 1) / span),
          pressure(cells(), 0.0f),
          flow_x(cells(), 0.0f),
          flow_y(cells(), 0.0f) {}

    std::size_t cells() const {
        return static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    }
    // The air cell over the world's cell (x, y).
    std::size_t index_over(int x, int y) const {
        return static_cast<std::size_t>(y / span) * static_cast<std::size_t>(columns) +
               static_cast<std::size_t>(x / span);
    }
    // Whether every cell's pressure and flow is 0: an air with no cells is at rest.
    bool at_rest() const;
    // Every value compares by its bits, as a world's temperatures do. An air with no cells stands
    // for air at rest over any world: what a world read from a file without air holds.
    bool operator==(const AirField& other) const;
    bool operator!=(const AirField& other) const { return !(*this == other); }
};
