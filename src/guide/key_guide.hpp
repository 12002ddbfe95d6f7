#pragma once

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>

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

    void toggle() { shown = !shown; }
    bool visible() const { return shown; }

    // Draws the panel while it is shown; nothing otherwise.
    void draw(sf::RenderTarget& target) const;

    // The panel, and the smallest rectangle that holds all of its text.
    sf::FloatRect panel_bounds() const { return panel.getGlobalBounds(); }
    sf::FloatRect text_bounds() const;
    // Each text's own bounds: the title, then each row's key and effect.
    std::vector<sf::FloatRect> text_boxes() const;

private:
    bool shown = false;
    sf::RectangleShape panel;
    std::vector<sf::Text> texts;
};
