#pragma once

#include <SFML/Config.hpp>

// The brush sizes that the mouse wheel steps through.
constexpr int min_brush_size = 1;
constexpr int max_brush_size = 50;

// One wheel event moves the brush size by exactly one step, whatever the size of its delta;
// a delta of exactly 0 changes nothing.
int next_brush_size(int brush_size, float wheel_delta);

// The frame-rate limit that a typed character asks for: 15 times the digit for '0' to '9'
// (0 meaning no limit), or -1 for any other character.
int frame_limit_for_character(sf::Uint32 unicode);
