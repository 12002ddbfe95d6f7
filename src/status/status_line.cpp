/*
 * Lays a message out once, when it is shown, so that drawing only asks whether its time has run
 * out. show() fits the text, sizes the backing to it and starts the clock; hold() banks the time
 * already run in before_hold.
 */
#include "status/status_line.hpp"

#include "text/drawn_text.hpp"
#include "text/sharp_text.hpp"

#include <SFML/Graphics/RenderStates.hpp>

namespace {

constexpr unsigned character_size = 15;

}  // namespace

StatusLine::StatusLine(const sf::Font& font) : text("", font, character_size) {
    text.setPosition(2.0f * margin, margin);
    text.setFillColor(sf::Color::White);
    backing.setPosition(margin, margin);
    backing.setFillColor(sf::Color(0, 0, 0, 190));
}

void StatusLine::show(const std::string& message) {
    current = message;
    const float room = picture_width - 4.0f * margin;
    // Decoded whole first, so that a cut never falls inside a character.
    const sf::String whole = drawn_text(message);
    text.setString(whole);
    // Too wide: keep ever fewer characters at each end, joined by "...", until the line fits.
    const std::size_t length = whole.getSize();
    // Of 41 characters the first cut keeps 20 at each end, dropping only the middle one.
    for (std::size_t kept = length / 2; text.getLocalBounds().width > room && kept > 0; --kept) {
        text.setString(whole.substring(0, kept) + sf::String("...") +
                       whole.substring(length - kept));
    }
    const sf::FloatRect bounds = text.getGlobalBounds();
    backing.setSize(
        {bounds.left + bounds.width + margin - backing.getPosition().x, StatusLine::height});
    // A message shown during a hold still gets its full time, counted from the release.
    before_hold = sf::Time::Zero;
    clock.restart();
}

void StatusLine::hold(bool covered) {
    // Repeating the same state must change nothing, or time would be banked twice or the clock
    // restarted.
    if (covered == held) {
        return;
    }
    if (covered) {
        before_hold += clock.getElapsedTime();
    } else {
        clock.restart();
    }
    held = covered;
}

void StatusLine::draw(sf::RenderTarget& target, SharpText* sharp) const {
    if (!visible()) {
        return;
    }
    target.draw(backing);
    draw_text(target, text, sharp);
}
