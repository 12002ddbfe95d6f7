#pragma once

#include "input/input_filter.hpp"
#include "sand/particles.hpp"
#include "tools/brush_tool.hpp"
#include "tools/edit.hpp"
#include "tools/temperature_tool.hpp"

struct Session;

// What the painting buttons do with the tools: the left button paints the selected material (or
// uses the chosen cell tool) as a stroke, with Shift a line, with Ctrl a rectangle and with
// Ctrl+Shift a fill; the right button erases along a stroke.

BrushSettings brush_settings(const Session& session);
// The left button's edit: the selected material, or the cell tool in its place, with the brush;
// heat and cool for `steps` steps of the pace (one for a shape or a fill, which act once).
Edit left_action(const Session& session, double steps = 1.0);

// One pass of the painting buttons: `left_down` is the left button's own state, `left_held` and
// `right_held` the buttons as painting may use them (the focus and the pointer here).
void use_held_buttons(Session& session, bool left_down, bool left_held, bool right_held);
// The left button's release at `position`: a line or rectangle being dragged is painted there;
// the next pass with the button held begins anew.
void end_left_gesture(Session& session, sf::Vector2i position);
// A press that came and went between two passes.
void use_quick_press(Session& session, const InputFilter::Press& press);

// Selects a material, as the palette, the picker and the panel do; it puts the cell tool away.
// In the player's program the bar then shows it first among the last four chosen.
void choose_material(Session& session, MaterialID material);
void choose_cell_tool(Session& session, CellTool tool);
