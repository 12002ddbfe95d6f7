#pragma once

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>

class SharpText;

#include <string>
#include <utility>
#include <vector>

// The guide's lines: what to press, and what it does.
using GuideLines = std::vector<std::pair<std::string, std::string>>;

// Every key and button with what it does, as a panel over the picture.
// Laid out once, in picture units, so that it scales and stays on the picture with the rest of it.
class KeyGuide {
public:
    KeyGuide(const sf::Font& font, const GuideLines& rows);

    // Lays the rows out again in two columns (three for a longer table), long keys and each
    // effect wrapped to their column, at the largest size that fits, down to 8: the player's
    // program's guide, which reads at the window's first size (at 10 for today's table, 9 for up
    // to six rows more). Falls back to the usual layout where nothing fits.
    void wrap_rows();

    void toggle() { shown = !shown; }
    bool visible() const { return shown; }

    // Draws the panel while it is shown; nothing otherwise. With `sharp`, its texts at the
    // window's resolution.
    void draw(sf::RenderTarget& target, SharpText* sharp = nullptr) const;

    // The panel, and the smallest rectangle that holds all of its text.
    sf::FloatRect panel_bounds() const { return panel.getGlobalBounds(); }
    sf::FloatRect text_bounds() const;
    // Each text's own bounds: the title, then each row's key and effect.
    std::vector<sf::FloatRect> text_boxes() const;
    // The rows' text size as laid out.
    unsigned row_size() const { return texts.size() > 1 ? texts[1].getCharacterSize() : 0; }

private:
    void lay_out_usual();

    bool shown = false;
    const sf::Font* font;
    GuideLines rows;
    sf::RectangleShape panel;
    std::vector<sf::Text> texts;
};
