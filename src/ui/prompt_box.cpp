#include "ui/prompt_box.hpp"

#include "text/drawn_text.hpp"
#include "tunables/tunables.hpp"
#include "ui/text_wrap.hpp"

namespace {

constexpr unsigned character_size = 15;
// Over the world's area, clear of the palette bar beside it.
constexpr float area_width = static_cast<float>(tunables.world_area_width);
// The box's sides, and the room between its edges and its text, in picture units.
constexpr float side = 16.0f;
constexpr float padding = 8.0f;
constexpr float top = 110.0f;

}  // namespace

PromptBox::PromptBox(const sf::Font& font) : text("", font, character_size) {
    text.setFillColor(sf::Color::White);
    backing.setFillColor(sf::Color(0, 0, 0, 215));
    backing.setOutlineColor(sf::Color(255, 255, 255, 160));
    backing.setOutlineThickness(1.0f);
}

void PromptBox::show(const std::string& message) {
    if (message == current) {
        return;
    }
    current = message;
    const float room = area_width - 2.0f * (side + padding);
    text.setString(wrap_to_width(drawn_text(message), *text.getFont(), character_size, room));
    text.setPosition(side + padding, top + padding);
    const sf::FloatRect bounds = text.getGlobalBounds();
    backing.setPosition(side, top);
    backing.setSize({area_width - 2.0f * side, bounds.top + bounds.height + padding - top});
}

void PromptBox::draw(sf::RenderTarget& target) const {
    if (current.empty()) {
        return;
    }
    target.draw(backing);
    target.draw(text);
}
