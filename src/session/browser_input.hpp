#pragma once

#include <SFML/Window/Event.hpp>

struct Session;

// The player's browser (browser/scene_browser.hpp) at work: Ctrl+O over the saved scenes and the
// autosave, K over the stamp library. While it is open it takes the keys and buttons.

// Ctrl+O: the scenes in the folder new scenes are saved to, in the open scene's folder when that
// is another, and the autosave. Opening one loads it as Ctrl+R does, one step of undo; it becomes
// the open scene, except the autosave, whose world comes back with the open scene left as it was.
void open_scene_browser(Session& session, const sf::Event& event);
// K: the stamps in the stamps folder; opening one takes it in the hand to be placed.
void open_stamp_library(Session& session, const sf::Event& event);

void handle_browser_event(Session& session, const sf::Event& event);
