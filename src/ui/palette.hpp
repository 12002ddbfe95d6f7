#pragma once

#include "catalogue/catalogue.hpp"
#include "sand/particles.hpp"
#include "ui/sidebar.hpp"

#include <SFML/Graphics/Color.hpp>

#include <cstddef>
#include <vector>

// The program's palette: the materials it offers, each in its square's colour, and the squares'
// side and the space around them, in picture units.
constexpr int palette_square_size = 32;
constexpr int palette_padding = 8;

// The bar shows the classic four squares; it holds the other four paintable classic materials
// too, so that selecting one of them (with the picker or the material panel) finds its option.
constexpr std::size_t classic_palette_size = 4;

inline Sidebar make_palette() {
    Sidebar palette(
        {MaterialID::Sand, MaterialID::Rock, MaterialID::Water, MaterialID::Steam, MaterialID::Lava,
         MaterialID::Ice, MaterialID::Glass, MaterialID::MoltenGlass},
        {sf::Color(255, 255, 0, 255), sf::Color(128, 128, 128, 255), sf::Color(0, 128, 255, 255),
         sf::Color(0, 255, 0, 255), sf::Color(255, 115, 0, 255), sf::Color(131, 206, 255, 255),
         sf::Color(207, 255, 245, 255), sf::Color(255, 188, 79, 255)});
    palette.show_first(classic_palette_size);
    return palette;
}

// The player's program's bar: the same materials, each square in the material's own colour
// from `catalogue`, the one the world steps under.
inline Sidebar make_player_palette(const Catalogue& catalogue) {
    const std::vector<MaterialID> materials = {
        MaterialID::Sand, MaterialID::Rock, MaterialID::Water, MaterialID::Steam,
        MaterialID::Lava, MaterialID::Ice,  MaterialID::Glass, MaterialID::MoltenGlass};
    std::vector<sf::Color> colours;
    for (const MaterialID material : materials) {
        colours.push_back(catalogue.material(material).base_color);
    }
    Sidebar palette(materials, colours);
    palette.show_first(classic_palette_size);
    return palette;
}
