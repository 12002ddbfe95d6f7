#pragma once

#include "tunables/tunables.hpp"

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/System/Clock.hpp>
#include <SFML/System/Time.hpp>

#include <string>

class SharpText;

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
    bool visible() const { return !held && !current.empty() && shown_for() < shown_time(); }
    // While something covers the top of the picture (the material panel) the message waits,
    // neither drawn nor running out, and shows for the rest of its time once it is uncovered.
    void hold(bool covered);

    // Draws the message and its dark backing at the top of the picture while it is visible;
    // nothing otherwise. With `sharp`, the text at the window's resolution.
    void draw(sf::RenderTarget& target, SharpText* sharp = nullptr) const;

    // The dark backing and the text's bounds at the top of the picture, for the message shown.
    sf::FloatRect backing_bounds() const { return backing.getGlobalBounds(); }
    sf::FloatRect text_bounds() const { return text.getGlobalBounds(); }
    // The backing's height: the line's room below a top.
    static constexpr float height = 20.0f;

private:
    static sf::Time shown_time() { return sf::seconds(shown_seconds); }
    // How long the message has been shown, the time it was held not counted.
    sf::Time shown_for() const {
        return before_hold + (held ? sf::Time::Zero : clock.getElapsedTime());
    }

    std::string current;
    sf::Text text;
    sf::RectangleShape backing;
    sf::Clock clock;
    bool held = false;
    // The time the message was shown before the hold began.
    sf::Time before_hold;
};
