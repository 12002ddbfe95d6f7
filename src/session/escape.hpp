#pragma once

#include <SFML/Window/Event.hpp>

#include <vector>

struct Session;

// Escape in the player's program: it closes what is open, the one on top first, and with nothing
// open asks before quitting. The plain run keeps Escape quitting at once (session/input.cpp).

// Something Escape closes: whether it is open, and how it closes.
struct EscapeCloser {
    bool (*open)(const Session&);
    void (*close)(Session&);
};

// What Escape closes, the one on top first: a name being typed, the material panel, the key
// guide. Whatever else opens over the world takes its row here, above those it lies over.
const std::vector<EscapeCloser>& escape_closers();

// Closes the first thing of escape_closers() that is open; false when nothing is.
bool close_what_is_open(Session& session);

// The quit question and Escape, for a key event of the player's program: Escape pressed here
// closes what is open or asks "quit?"; while the question stands, Escape or Enter closes the
// window and any other key keeps it open. True when the event was taken.
bool answer_escape(Session& session, const sf::Event& event);

// The line the quit question shows while it stands.
const char* quit_question();
