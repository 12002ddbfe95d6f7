#pragma once

#include "tools/stamp.hpp"

#include <SFML/System/Vector2.hpp>
#include <SFML/Window/Event.hpp>

struct Session;

// Stamps in the player's program: Ctrl+C and then a drag copies the rectangle dragged, Ctrl+X cuts
// it (one step of undo); Ctrl+V shows the last copy under the pointer, R turns it a quarter turn
// and Shift+R mirrors it, and a click places it (one step of undo); the right button drops it.
// Every copy is also kept as a stamp file in the stamps folder, named by its date and time.

void begin_copy(Session& session, const sf::Event& event);
void begin_cut(Session& session, const sf::Event& event);
void begin_paste(Session& session, const sf::Event& event);

// Shows `stamp` under the pointer, to be placed: what Ctrl+V and the stamp library begin.
void hold_stamp(Session& session, Stamp stamp);

// Whether a stamp is in the hand: a rectangle being dragged out or a stamp shown.
bool stamp_in_hand(const Session& session);
// Drops it, as Escape and the right button do.
void drop_stamp(Session& session);

// While a stamp is in the hand, the buttons and R belong to it: true when it took `event`.
bool handle_stamp_event(Session& session, const sf::Event& event);

// The top-left cell a shown stamp would be placed on, centred on the cell under `position`.
sf::Vector2i stamp_corner(const Session& session, sf::Vector2i position);
