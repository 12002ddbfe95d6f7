#pragma once

struct Session;

// The input half of a pass.

// Drains the window's events: the close button and Escape, resizes, and every binding of the
// table that an event sets off. Every check sees every event; Escape, read as the key's held
// state while the window has the focus, closes the window and leaves the rest of the queue alone.
void handle_events(Session& session);

// Paints with the left button and then erases with the right, for as long as each is held over
// the focused window, read once a pass, from the pass that has read its press on; a stroke that
// reaches the world opens one step of history. Then paints once for each press too quick for that:
// pressed and released between two passes.
void paint_held_buttons(Session& session);
// The same with the buttons' state given, as the display has it at this pass. A release and a
// new press that both came since the last pass, which that state cannot show, end one stroke and
// begin another: the events since the last pass tell.
void paint_buttons(Session& session, bool left_down, bool right_down);
