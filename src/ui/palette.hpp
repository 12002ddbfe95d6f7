#pragma once

#include "sand/particles.hpp"
#include "ui/sidebar.hpp"

#include <SFML/Graphics/Color.hpp>

// The program's palette: the materials it offers, each in its square's colour, and the squares'
// side and the space around them, in picture units.
constexpr int palette_square_size = 32;
constexpr int palette_padding = 8;

inline Sidebar make_palette() {
    return Sidebar({MaterialID::Sand, MaterialID::Rock, MaterialID::Water, MaterialID::Steam},
                   {sf::Color(255, 255, 0, 255), sf::Color(128, 128, 128, 255),
                    sf::Color(0, 128, 255, 255), sf::Color(0, 255, 0, 255)});
}
