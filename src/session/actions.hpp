#pragma once

#include "sand/world.hpp"

#include <SFML/Window/Event.hpp>

struct Session;
class FrameDrawing;

// What the keys and buttons of the bindings table do, one function each. Each takes the event
// that set it off, for what it carries (a wheel's delta, a typed character).

// The palette bar selects the square under the pointer, whichever button was pressed.
void select_square(Session& session, const sf::Event& event);
// The picker: selects what the cell under the pointer holds (an empty cell selects the eraser).
void pick_material(Session& session, const sf::Event& event);
void resize_brush(Session& session, const sf::Event& event);
// Opens the material panel; while it is open, panel_input.hpp answers the keys and buttons.
void open_panel(Session& session, const sf::Event& event);
void toggle_pause(Session& session, const sf::Event& event);
// One step at once, while paused only.
void step_once(Session& session, const sf::Event& event);
// `-` and `=`: the pace about halved or doubled, named on the status line.
void slow_down(Session& session, const sf::Event& event);
void speed_up(Session& session, const sf::Event& event);
void limit_frame_rate(Session& session, const sf::Event& event);
void toggle_heat_view(Session& session, const sf::Event& event);
// The player's program's pressure view (P), over the heat view while both are on.
void toggle_pressure_view(Session& session, const sf::Event& event);
void undo(Session& session, const sf::Event& event);
void redo(Session& session, const sf::Event& event);
void save(Session& session, const sf::Event& event);
// The one place a file replaces the running world; undo takes it back.
void revert(Session& session, const sf::Event& event);
// What revert and the browser do with a world read from a file: it replaces the running world as
// one step of undo (none when they are the same) and begins a timeline of its own.
void take_loaded_world(Session& session, World world);
// B: the brush's shape, square or round.
void toggle_brush_shape(Session& session, const sf::Event& event);
// R: whether the tools paint over what is there or only into empty cells.
void toggle_replace(Session& session, const sf::Event& event);
// Ctrl+N: empties the world in place, one step of undo; the open scene stays open.
void new_world(Session& session, const sf::Event& event);
// Switches the open world between the classic and the natural rules: a step of undo, as a
// stroke is, and the status line names the rules now in force.
void switch_rules(Session& session, const sf::Event& event);
// F2: the world as shown, without what lies over it; Shift+F2: the whole window as seen.
void request_screenshot(Session& session, const sf::Event& event);
void request_window_screenshot(Session& session, const sf::Event& event);
void toggle_guide(Session& session, const sf::Event& event);

// The second half of F2 and Shift+F2: takes the screenshot asked for, once the frame is drawn and
// before it is shown; `frame` draws the world's picture anew for F2.
void take_requested_screenshot(Session& session, FrameDrawing& frame);
