#pragma once

#include "air/air_field.hpp"
#include "geometry/grid_geometry.hpp"
#include "platform/values.hpp"

// The wind tool: a drag blows the air under the brush in the drag's direction. Only the natural
// rules have air; under the classic ones the tool does nothing.

// The flow, in cells a step, that a second of the pace's time adds to the air under the brush.
constexpr float wind_per_second = 6.0f;

// Adds to the flow of every air cell that the brush's block of world cells touches, along
// `direction` (made a unit), wind_per_second for each of `seconds` of the pace's time, within the
// air's limit. False where nothing changes: a direction of no length, no time, or no air cell
// under the block.
bool blow_wind(AirField& air, const CellBlock& brush, sf::Vector2f direction, float seconds);
