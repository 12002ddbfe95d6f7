#pragma once

#include <SFML/Window/Keyboard.hpp>

// Whether a modifier is held down now, on either side of the keyboard: for input that reads the
// modifiers while a key or a button is held, rather than from an event.
inline bool shift_held() {
    return sf::Keyboard::isKeyPressed(sf::Keyboard::LShift) ||
           sf::Keyboard::isKeyPressed(sf::Keyboard::RShift);
}

inline bool ctrl_held() {
    return sf::Keyboard::isKeyPressed(sf::Keyboard::LControl) ||
           sf::Keyboard::isKeyPressed(sf::Keyboard::RControl);
}
