/*
 * Turns wheel movement into a brush size held within its limits, and a typed digit into a frame
 * limit.
 */
#include "controls/controls.hpp"

#include <algorithm>

int next_brush_size(int brush_size, float wheel_delta) {
    if (wheel_delta > 0.0f) {
        return std::min(brush_size + 1, max_brush_size);
    }
    if (wheel_delta < 0.0f) {
        return std::max(brush_size - 1, min_brush_size);
    }
    return brush_size;
}

int frame_limit_for_character(sf::Uint32 unicode) {
    if (unicode < '0' || unicode > '9') {
        return -1;
    }
    // Typing '4' gives 15 * 4 = 60.
    return 15 * static_cast<int>(unicode - '0');
}
