#pragma once

#include <SFML/System/Vector2.hpp>
#include <SFML/Window/Window.hpp>

// Where the window opens. The window library centres a new window across the screen but places
// it lower than the centre by half of what the screen is wider than tall: wherever no window
// manager places it again (a bare X server, a kiosk), its bottom lies off a 16:9 screen. The
// program places it itself.

// The top left corner that centres a window of `size` on a screen of `screen`; a window larger
// than the screen keeps its top left corner (its title, its palette's first squares) on it.
sf::Vector2i centred_position(sf::Vector2u size, sf::Vector2u screen);

// Moves `window` to the centre of the desktop.
void place_on_screen(sf::Window& window);
