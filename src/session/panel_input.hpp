#pragma once

#include <SFML/Window/Event.hpp>

struct Session;

// What the window's events do while the material panel is open: letters and spaces narrow it,
// Backspace takes a letter back, Enter takes the first material shown, Tab and Escape close it,
// a press on a swatch selects its material and closes it, and a press outside it closes it. Every
// other key and button does nothing until it is closed, so the world under it is safe.
void handle_panel_event(Session& session, const sf::Event& event);
