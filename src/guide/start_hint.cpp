#include "guide/start_hint.hpp"

#include "text/sharp_text.hpp"

#include <cmath>

namespace {

constexpr float padding = 6.0f;

}  // namespace

StartHint::StartHint(const sf::Font& font)
    : text("H: every key and button      Tab: every material by name", font, text_size) {
    text.setFillColor(sf::Color(255, 220, 120, 255));
    const sf::FloatRect local = text.getLocalBounds();
    // On whole units, so that it stays crisp at the window's own size.
    const float left = std::round((area_width - local.width) / 2.0f - local.left);
    text.setPosition(left, top);
    const sf::FloatRect drawn = text.getGlobalBounds();
    box.setPosition(drawn.left - padding, drawn.top - padding);
    box.setSize({drawn.width + 2.0f * padding, drawn.height + 2.0f * padding});
    box.setFillColor(sf::Color(0, 0, 0, 220));
    // Negative: the frame lies inside the box, so the box's bounds are all it covers.
    box.setOutlineThickness(-1.0f);
    box.setOutlineColor(sf::Color(160, 160, 160, 255));
}

void StartHint::start() {
    active = true;
    clock.restart();
}

void StartHint::draw(sf::RenderTarget& target, SharpText* sharp) const {
    if (!visible()) {
        return;
    }
    target.draw(box);
    draw_text(target, text, sharp);
}
