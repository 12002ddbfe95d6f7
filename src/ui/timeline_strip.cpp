/*
 * Maps between steps of the kept history and positions along a horizontal strip, in both
 * directions. step_at turns a pointer position into a step, and draw turns the shown step back
 * into a filled length, a mark and a line of text. Both must be given the same span and place to
 * agree. The colours are set once in the constructor, while draw sets positions, sizes and text
 * afresh on each call.
 */
#include "ui/timeline_strip.hpp"

#include "text/sharp_text.hpp"

#include <SFML/Graphics/RenderStates.hpp>

#include <algorithm>
#include <cmath>
#include <string>

TimelineStrip::TimelineStrip(const sf::Font& font) : label("", font, 13) {
    span.setFillColor(sf::Color(0, 0, 0, 170));
    span.setOutlineColor(sf::Color(200, 200, 200, 255));
    span.setOutlineThickness(1.0f);
    past.setFillColor(sf::Color(90, 140, 220, 255));
    mark.setFillColor(sf::Color::White);
    label.setFillColor(sf::Color::White);
    label.setOutlineColor(sf::Color::Black);
    label.setOutlineThickness(1.0f);
}

// The strip is thin, so a margin of 4 units on all four sides still counts as a hit.
bool TimelineStrip::contains(sf::Vector2i position, const StripPlace& place) {
    const float x = static_cast<float>(position.x);
    const float y = static_cast<float>(position.y);
    return x >= place.left - 4.0f && x <= place.left + place.width + 4.0f &&
           y >= place.top - 4.0f && y <= place.top + place.height + 4.0f;
}

std::uint64_t TimelineStrip::step_at(sf::Vector2i position, std::uint64_t first, std::uint64_t last,
                                     const StripPlace& place) {
    // Positions beyond either end clamp to the first or last step, so a drag may leave the strip.
    const double along =
        std::clamp((static_cast<double>(position.x) - place.left) / place.width, 0.0, 1.0);
    // Rounds to the nearest step: in a span of 1000 to 1400, a quarter of the way along gives
    // 1100. The subtraction is unsigned, so last must not be below first.
    return first +
           static_cast<std::uint64_t>(std::llround(along * static_cast<double>(last - first)));
}

void TimelineStrip::draw(sf::RenderTarget& target, std::uint64_t first, std::uint64_t last,
                         std::uint64_t shown, const StripPlace& place, SharpText* sharp) {
    // A span of a single step would divide zero by zero, so it is drawn full. Otherwise shown must
    // lie within [first, last], or the unsigned differences wrap.
    const double along =
        last > first ? static_cast<double>(shown - first) / static_cast<double>(last - first) : 1.0;
    const float x = static_cast<float>(along) * place.width;
    span.setPosition(place.left, place.top);
    span.setSize({place.width, place.height});
    past.setPosition(place.left, place.top);
    past.setSize({x, place.height});
    // Half the mark's width of 3 is taken off to centre it on the step.
    mark.setPosition(place.left + x - 1.5f, place.top - 3.0f);
    mark.setSize({3.0f, place.height + 6.0f});
    const std::uint64_t back = last - shown;
    if (place.short_label) {
        label.setString("step " + std::to_string(shown) + ", " + std::to_string(back) +
                        " back of " + std::to_string(last - first));
    } else {
        label.setString("step " + std::to_string(shown) + ", " + std::to_string(back) +
                        (back == 1 ? " step" : " steps") +
                        " back; kept: " + std::to_string(last - first) + " steps");
    }
    // Set on each draw because the place, and with it the text size, can differ between calls.
    label.setCharacterSize(place.label_size);
    label.setPosition(place.left, place.top - place.label_above);
    target.draw(span, sf::RenderStates::Default);
    target.draw(past, sf::RenderStates::Default);
    target.draw(mark, sf::RenderStates::Default);
    draw_text(target, label, sharp);
}
