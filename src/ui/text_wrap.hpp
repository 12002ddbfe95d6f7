#pragma once

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/System/String.hpp>

#include <cstddef>

// `text` broken into lines no wider than `width` (in the units the font's glyphs are measured in
// at `character_size`): at spaces where it can, and inside a word longer than a whole line. The
// lines it already has are kept. Nothing is cut: every character of `text` is in the result but
// the spaces the lines are broken at.
sf::String wrap_to_width(const sf::String& text, const sf::Font& font, unsigned character_size,
                         float width);

// Breaks `text` into lines no wider than `width` at its spaces (a single word wider than that
// keeps a line of its own); returns the number of lines.
std::size_t wrap_at_spaces(sf::Text& text, float width);
