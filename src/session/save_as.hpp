#pragma once

#include <SFML/Window/Event.hpp>

#include <string>

struct Session;

// Ctrl+Shift+S in the player's program: a name typed in the window, saved as a new scene in the
// open scene's folder (or, where that cannot be written to and without a scene, where new scenes
// go), which then becomes the open scene. Enter saves, Escape gives up; a refused name or a save
// that fails says why and leaves the name to be typed again. A file already there is never
// replaced: its name is refused.

void open_save_as(Session& session, const sf::Event& event);
void cancel_save_as(Session& session);

// While the name is being typed it takes the keys and the typed characters: true for an event
// it took.
bool type_save_as(Session& session, const sf::Event& event);

// The line shown while the name is being typed: the folder, the name so far and the keys.
std::string save_as_line(const Session& session);

// The folder the name goes into.
std::string save_as_folder(const Session& session);
