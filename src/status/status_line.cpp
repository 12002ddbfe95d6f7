#include "status/status_line.hpp"

#include "text/drawn_text.hpp"
#include "text/sharp_text.hpp"
#include "ui/text_wrap.hpp"

#include <SFML/Graphics/RenderStates.hpp>

#include <algorithm>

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
    show(message, shown_seconds);
}

void StatusLine::show(const std::string& message, float seconds_shown) {
    current = message;
    seconds = seconds_shown;
    const float room = picture_width - 4.0f * margin;
    // Decoded whole first, so that a cut never falls inside a character.
    const sf::String whole = drawn_text(message);
    if (wrapping) {
        text.setString(wrap_to_width(whole, *text.getFont(), character_size, room));
        const sf::FloatRect bounds = text.getGlobalBounds();
        const float lines_height = bounds.top + bounds.height - backing.getPosition().y;
        backing.setSize({bounds.left + bounds.width + margin - backing.getPosition().x,
                         std::max(StatusLine::height, lines_height + margin)});
        before_hold = sf::Time::Zero;
        clock.restart();
        return;
    }
    text.setString(whole);
    // Too wide: keep ever fewer characters at each end, joined by "...", until the line fits.
    const std::size_t length = whole.getSize();
    for (std::size_t kept = length / 2; text.getLocalBounds().width > room && kept > 0; --kept) {
        text.setString(whole.substring(0, kept) + sf::String("...") +
                       whole.substring(length - kept));
    }
    const sf::FloatRect bounds = text.getGlobalBounds();
    backing.setSize(
        {bounds.left + bounds.width + margin - backing.getPosition().x, StatusLine::height});
    before_hold = sf::Time::Zero;
    clock.restart();
}

void StatusLine::hold(bool covered) {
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
