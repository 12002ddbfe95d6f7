#pragma once

#include <SFML/Graphics/Rect.hpp>

#include <cstddef>
#include <string>

// The player's program's overlay: what is chosen and how the world runs, in words, in the band
// below the world, where it covers no cell.

// What the general lines tell.
struct PlayerInfo {
    bool paused = false;
    // The material's name ("molten glass") or the cell tool's words ("heat: +10 degrees a frame").
    std::string chosen;
    bool round_brush = true;
    int brush_size = 5;
    bool replace = false;
    bool heat_view = false;
    // Steps a second, or 0: one step a frame.
    int rate = 60;
    int fps = 0;
    // The frame-rate limit, or 0 for none.
    int frame_limit = 0;
    std::size_t particles = 0;
};

// Four lines, no line end after the last: the chosen material or tool; the brush and replace;
// the pace and the frame rate ("60 steps/s, 480 fps", "paused, 60 steps/s, 480 fps", under a
// frame limit of 60 "60 steps/s, 59 of 60 fps"); the number of particles and the view.
std::string compose_player_info(const PlayerInfo& info);

// The cell under the pointer: its material's name and its temperature, in degrees Celsius.
std::string compose_player_cell_info(const std::string& name, float temperature);

// Where the texts lie, in picture units: below the world's area (which ends at 288), the
// general lines at the left, left of the heat view's key (whose first figure reaches left to
// x 221), the cell's lines right of it.
struct PlayerOverlayPlace {
    static constexpr unsigned text_size = 12;
    static constexpr float general_left = 8.0f;
    static constexpr float top = 291.0f;
    static constexpr float cell_left = 450.0f;
    // The room each block has: the general one up to the heat key, the cell one up to the
    // palette bar's column.
    static constexpr float general_right = 220.0f;
    static constexpr float cell_right = 588.0f;
    static constexpr float bottom = 358.0f;
};
