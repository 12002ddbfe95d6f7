#pragma once

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/System/Vector2.hpp>

#include <cstdint>

// The strip over the picture that shows the timeline while the world is played backwards or
// stands at a past step: the kept span from end to end, the part of it up to the shown step
// filled, a mark at the shown step, and a line saying where that is.
class TimelineStrip {
public:
    // Where it lies in the picture, in picture units: across the world's area, low in it.
    static constexpr float left = 8.0f;
    static constexpr float top = 250.0f;
    static constexpr float width = 560.0f;
    static constexpr float height = 10.0f;

    explicit TimelineStrip(const sf::Font& font);

    // Whether a picture position lies on the strip (or just above or below it).
    static bool contains(sf::Vector2i position);
    // The step of the span [first, last] under a picture position's column.
    static std::uint64_t step_at(sf::Vector2i position, std::uint64_t first, std::uint64_t last);

    void draw(sf::RenderTarget& target, std::uint64_t first, std::uint64_t last,
              std::uint64_t shown);

private:
    sf::RectangleShape span;
    sf::RectangleShape past;
    sf::RectangleShape mark;
    sf::Text label;
};
