#pragma once

#include "tunables/tunables.hpp"

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/System/Clock.hpp>
#include <SFML/System/Time.hpp>

#include <string>

// A one-line message over the top of the picture, clear of the overlay texts, shown for a few
// seconds after the last show(): what a save, a load or another action just did, or why it failed.
class StatusLine {
public:
    // How long a message stays.
    static constexpr float shown_seconds = 3.0f;
    // The picture's width and the margin the message keeps from its edges, in picture units.
    static constexpr float picture_width = static_cast<float>(tunables.picture_width);
    static constexpr float margin = 4.0f;

    explicit StatusLine(const sf::Font& font);

    // Shows `message`, UTF-8, from now on, replacing any earlier one. A message wider than the
    // picture is cut in the middle, so that both its start (what happened) and its end (a file's
    // name) stay.
    void show(const std::string& message);

    const std::string& message() const { return current; }
    // What is drawn: the message decoded, and cut if it had to be.
    const sf::String& shown() const { return text.getString(); }
    bool visible() const { return !current.empty() && clock.getElapsedTime() < shown_time(); }

    // Draws the message and its dark backing while it is visible; nothing otherwise. The line
    // lies at the top of the picture, or with its top at `top` (below an open panel).
    void draw(sf::RenderTarget& target) const { draw(target, margin); }
    void draw(sf::RenderTarget& target, float top) const;

    // The dark backing and the text's bounds at the top of the picture, for the message shown.
    sf::FloatRect backing_bounds() const { return backing.getGlobalBounds(); }
    sf::FloatRect text_bounds() const { return text.getGlobalBounds(); }
    // The backing's height: the line's room below a top.
    static constexpr float height = 20.0f;

private:
    static sf::Time shown_time() { return sf::seconds(shown_seconds); }

    std::string current;
    sf::Text text;
    sf::RectangleShape backing;
    sf::Clock clock;
};
