/*
 * Redraws a text laid out in picture units on the target's pixel grid. draw() turns position,
 * character size and outline into pixels with the factor from magnification(), copies the text
 * into the reused scratch text, draws that under a view of one unit per pixel and puts the old
 * view back. draw_text() chooses between this path and a plain draw.
 */
#include "text/sharp_text.hpp"

#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/View.hpp>

#include <algorithm>
#include <cmath>

float SharpText::magnification(const sf::RenderTarget& target) {
    const sf::View& view = target.getView();
    const sf::IntRect port = target.getViewport(view);
    return static_cast<float>(port.width) / view.getSize().x;
}

void SharpText::draw(sf::RenderTarget& target, const sf::Text& text) {
    const sf::Font* font = text.getFont();
    if (font == nullptr) {
        return;
    }
    // A copy: getView() returns a reference to the view that setView() replaces below.
    const sf::View picture = target.getView();
    const sf::IntRect port = target.getViewport(picture);
    const float scale = magnification(target);
    const sf::Vector2f corner = picture.getCenter() - picture.getSize() / 2.0f;
    const sf::Vector2f at = text.getPosition() - text.getOrigin();
    // With the viewport at 40, the corner at 0 and a scale of 3, a text at 10.3 lands at 70.9,
    // rounded to 71.
    const float x = std::round(static_cast<float>(port.left) + (at.x - corner.x) * scale);
    const float y = std::round(static_cast<float>(port.top) + (at.y - corner.y) * scale);

    if (scratch.getFont() != font) {
        scratch.setFont(*font);
    }
    scratch.setString(text.getString());
    // Size 12 at a scale of 0.04 rounds to 0, so 1 is the least.
    scratch.setCharacterSize(std::max(
        1u,
        static_cast<unsigned>(std::lround(static_cast<float>(text.getCharacterSize()) * scale))));
    scratch.setStyle(text.getStyle());
    scratch.setLetterSpacing(text.getLetterSpacing());
    scratch.setLineSpacing(text.getLineSpacing());
    scratch.setFillColor(text.getFillColor());
    scratch.setOutlineColor(text.getOutlineColor());
    scratch.setOutlineThickness(std::round(text.getOutlineThickness() * scale));
    scratch.setPosition(x, y);

    const sf::Vector2u size = target.getSize();
    target.setView(sf::View(
        sf::FloatRect(0.0f, 0.0f, static_cast<float>(size.x), static_cast<float>(size.y))));
    target.draw(scratch, sf::RenderStates::Default);
    target.setView(picture);
}

void draw_text(sf::RenderTarget& target, const sf::Text& text, SharpText* sharp) {
    if (sharp != nullptr) {
        sharp->draw(target, text);
        return;
    }
    target.draw(text, sf::RenderStates::Default);
}
