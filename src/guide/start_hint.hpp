#pragma once

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/System/Clock.hpp>

class SharpText;

// The line the player's program shows on its first start, naming the two keys that open the
// rest: H for the key guide and Tab for the material panel. It shows from start() until the
// first key press, or for `shown_seconds`, whichever comes first, in a box of its own high in
// the world's area.
class StartHint {
public:
    static constexpr float shown_seconds = 20.0f;
    static constexpr unsigned text_size = 13;
    static constexpr float top = 30.0f;
    // The world's area it is centred in: the picture left of the palette bar.
    static constexpr float area_width = 576.0f;

    explicit StartHint(const sf::Font& font);

    void start();
    // Any key press ends it.
    void dismiss() { active = false; }
    bool visible() const { return active && clock.getElapsedTime().asSeconds() < shown_seconds; }

    void draw(sf::RenderTarget& target, SharpText* sharp) const;

    sf::FloatRect box_bounds() const { return box.getGlobalBounds(); }
    sf::FloatRect text_bounds() const { return text.getGlobalBounds(); }

private:
    bool active = false;
    sf::Clock clock;
    sf::Text text;
    sf::RectangleShape box;
};
