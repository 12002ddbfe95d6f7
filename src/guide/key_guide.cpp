#include "guide/key_guide.hpp"

#include <SFML/Graphics/RenderStates.hpp>

#include <algorithm>

namespace {

// Picture units. The panel leaves a margin inside the 640 by 360 picture and starts below the
// status line, which would otherwise hide its title; the text is the smallest size that still
// reads well at the window's first size.
constexpr float panel_left = 16.0f;
constexpr float panel_top = 26.0f;
constexpr float panel_width = 608.0f;
constexpr float panel_height = 328.0f;
constexpr float key_column = 30.0f;
constexpr float effect_column = 190.0f;
constexpr float first_row = 52.0f;
constexpr float row_height = 16.0f;
constexpr unsigned title_size = 15;
constexpr unsigned row_size = 13;

}  // namespace

KeyGuide::KeyGuide(const sf::Font& font, const GuideLines& rows) {
    panel.setPosition(panel_left, panel_top);
    panel.setSize({panel_width, panel_height});
    // Nearly opaque: the overlay text underneath would otherwise read through the rows.
    panel.setFillColor(sf::Color(0, 0, 0, 245));
    // Negative: the frame lies inside the panel, so the panel's bounds are all it covers.
    panel.setOutlineThickness(-1.0f);
    panel.setOutlineColor(sf::Color(160, 160, 160, 255));

    sf::Text title("Keys and buttons", font, title_size);
    title.setPosition(key_column, panel_top + 6.0f);
    title.setFillColor(sf::Color(255, 220, 120, 255));
    texts.push_back(title);

    // Rows closer together when there are more than the panel holds at the usual spacing.
    const float room = panel_top + panel_height - 6.0f - first_row;
    const float spacing =
        rows.empty() ? row_height : std::min(row_height, room / static_cast<float>(rows.size()));
    float y = first_row;
    for (const auto& [key, effect] : rows) {
        sf::Text key_text(key, font, row_size);
        key_text.setPosition(key_column, y);
        key_text.setFillColor(sf::Color(255, 220, 120, 255));
        texts.push_back(key_text);
        sf::Text effect_text(effect, font, row_size);
        effect_text.setPosition(effect_column, y);
        effect_text.setFillColor(sf::Color::White);
        texts.push_back(effect_text);
        y += spacing;
    }
}

void KeyGuide::draw(sf::RenderTarget& target) const {
    if (!shown) {
        return;
    }
    target.draw(panel, sf::RenderStates::Default);
    for (const sf::Text& text : texts) {
        target.draw(text, sf::RenderStates::Default);
    }
}

sf::FloatRect KeyGuide::text_bounds() const {
    sf::FloatRect all = texts.front().getGlobalBounds();
    for (const sf::Text& text : texts) {
        const sf::FloatRect b = text.getGlobalBounds();
        const float right = std::max(all.left + all.width, b.left + b.width);
        const float bottom = std::max(all.top + all.height, b.top + b.height);
        all.left = std::min(all.left, b.left);
        all.top = std::min(all.top, b.top);
        all.width = right - all.left;
        all.height = bottom - all.top;
    }
    return all;
}
