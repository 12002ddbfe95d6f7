#pragma once

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/VertexArray.hpp>

#include <array>
#include <cstddef>

class SharpText;

// The thermal heat view's key, below the grid between the two overlay texts: a strip of the
// scale's colours with a mark and a figure for each of the temperatures it is read at, and a
// caption naming the unit. The marks stand evenly spaced and the colour runs in a straight line
// between two of them, so that the cold end, where a few degrees matter, gets as much room as the
// hot one. Laid out once, in picture units.
class HeatLegend {
public:
    // The temperatures marked on the strip, in degrees, from the coldest.
    static constexpr std::size_t mark_count = 9;
    static constexpr std::array<int, mark_count> marks = {-30, 0,   20,   100, 300,
                                                          600, 900, 1500, 3000};

    explicit HeatLegend(const sf::Font& font);

    // With `sharp`, its figures and caption at the window's resolution.
    void draw(sf::RenderTarget& target, SharpText* sharp = nullptr) const;

    // The whole key, which holds every part of it; the coloured strip; where the mark of
    // marks[i] meets the strip (its x) and the bounds of its figure; the caption's bounds.
    sf::FloatRect bounds() const { return box; }
    sf::FloatRect strip_bounds() const { return strip_box; }
    float mark_x(std::size_t i) const;
    sf::FloatRect figure_bounds(std::size_t i) const { return figures[i].getGlobalBounds(); }
    sf::FloatRect caption_bounds() const { return caption.getGlobalBounds(); }

private:
    sf::FloatRect box;
    sf::FloatRect strip_box;
    // The strip, one column of two triangles per unit, and the marks under it.
    sf::VertexArray strip{sf::Triangles};
    sf::VertexArray ticks{sf::Triangles};
    std::array<sf::Text, mark_count> figures;
    sf::Text caption;
};
