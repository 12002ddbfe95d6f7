#pragma once

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/System/Vector2.hpp>

#include <cstdint>

class SharpText;

// Where the strip lies in the picture, in picture units, and its line of text above it.
struct StripPlace {
    float left;
    float top;
    float width;
    float height;
    // How far above the strip the line's top is, and its size.
    float label_above;
    unsigned label_size;
    // The short line ("step 1200, 200 back of 400") where the room is narrow.
    bool short_label;
};

// The strip over the picture that shows the timeline while the world is played backwards or
// stands at a past step: the kept span from end to end, the part of it up to the shown step
// filled, a mark at the shown step, and a line saying where that is.
class TimelineStrip {
public:
    // Where it lies as it always has, in picture units: across the world's area, low in it.
    static constexpr float left = 8.0f;
    static constexpr float top = 250.0f;
    static constexpr float width = 560.0f;
    static constexpr float height = 10.0f;
    static constexpr StripPlace over_world{left, top, width, height, 19.0f, 13, false};
    // The player's program's place: below the world, in the middle of the band under it, below
    // the heat view's key and right of the overlay's lines, so that it covers no cell.
    static constexpr StripPlace below_world{228.0f, 346.0f, 214.0f, 8.0f, 15.0f, 10, true};

    explicit TimelineStrip(const sf::Font& font);

    // Whether a picture position lies on the strip (or just above or below it).
    static bool contains(sf::Vector2i position, const StripPlace& place = over_world);
    // The step of the span [first, last] under a picture position's column.
    static std::uint64_t step_at(sf::Vector2i position, std::uint64_t first, std::uint64_t last,
                                 const StripPlace& place = over_world);

    // With `sharp`, its line at the window's resolution.
    void draw(sf::RenderTarget& target, std::uint64_t first, std::uint64_t last,
              std::uint64_t shown, const StripPlace& place = over_world,
              SharpText* sharp = nullptr);

    // The line's bounds as last drawn, in picture units.
    sf::FloatRect label_bounds() const { return label.getGlobalBounds(); }

private:
    sf::RectangleShape span;
    sf::RectangleShape past;
    sf::RectangleShape mark;
    sf::Text label;
};
