#include "status/status_line.hpp"

#include <SFML/Graphics/RenderStates.hpp>

namespace {

constexpr unsigned character_size = 15;
// The backing's height: one line of text and a little air below it.
constexpr float line_height = 20.0f;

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
    text.setString(message);
    // Too wide: keep ever fewer characters at each end, joined by "...", until the line fits.
    for (std::size_t kept = message.size() / 2; text.getLocalBounds().width > room && kept > 0;
         --kept) {
        text.setString(message.substr(0, kept) + "..." + message.substr(message.size() - kept));
    }
    const sf::FloatRect bounds = text.getGlobalBounds();
    backing.setSize({bounds.left + bounds.width + margin - backing.getPosition().x, line_height});
    clock.restart();
}

void StatusLine::draw(sf::RenderTarget& target) const {
    if (!visible()) {
        return;
    }
    target.draw(backing, sf::RenderStates::Default);
    target.draw(text, sf::RenderStates::Default);
}
