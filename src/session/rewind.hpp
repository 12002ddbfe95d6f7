#pragma once

#include "ui/timeline_strip.hpp"

#include <SFML/Window/Event.hpp>

struct Session;

// Moving the world through its timeline: Backspace held plays it backwards (twice as fast with
// Shift) and stops there, paused, when released; D steps one back while paused; a click or a drag
// on the timeline strip goes to the step under the pointer. Going forward again is Space and F,
// which replay the recorded steps through the timeline.

// Once a pass, before the step: the held key and a drag on the strip move the world back or to
// the step asked for, a frame's share of work at a time, so that no frame waits long.
void move_in_time(Session& session);

// D: one step back while paused.
void step_back(Session& session, const sf::Event& event);

// A press of the left button on the strip, while it shows: takes the press (nothing paints with
// it) and starts a drag. True when it did.
bool press_on_strip(Session& session, const sf::Event& event);

// Whether the strip shows: while playing backwards, dragging, or standing at a past step.
bool strip_shown(const Session& session);
// Where the strip lies: over the world's low rows as it always has, in the player's program
// below the world.
const StripPlace& strip_place(const Session& session);
