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

// Whether `code` is a modifier key, only ever held with another: alone it answers no question.
inline bool modifier_key(sf::Keyboard::Key code) {
    using Key = sf::Keyboard::Key;
    return code == Key::LShift || code == Key::RShift || code == Key::LControl ||
           code == Key::RControl || code == Key::LAlt || code == Key::RAlt ||
           code == Key::LSystem || code == Key::RSystem;
}
