#pragma once

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>

#include <string>

// A question or a field across the middle of the world's area, over the world: the player's
// program's lines that wait for a key (resume the autosave? quit? the name to save as). Its text
// wraps inside the box, every word kept.
class PromptBox {
public:
    explicit PromptBox(const sf::Font& font);

    // The text to show from now on, UTF-8; empty shows nothing. Laid out again only when it
    // changes.
    void show(const std::string& message);
    const std::string& message() const { return current; }

    void draw(sf::RenderTarget& target) const;

    sf::FloatRect backing_bounds() const { return backing.getGlobalBounds(); }
    sf::FloatRect text_bounds() const { return text.getGlobalBounds(); }

private:
    std::string current;
    sf::Text text;
    sf::RectangleShape backing;
};
