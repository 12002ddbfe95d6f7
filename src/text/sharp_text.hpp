#pragma once

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>

// Draws texts laid out in picture units at the window's own resolution. The window shows the
// picture magnified (twice, three times, or by a fraction when it is small), and a text drawn
// through that view is rasterised at its picture size and then stretched: soft edges when
// magnified, letters nudged off their spacing when shrunk. Here each text is drawn instead
// through the window's pixel view, at its character size times the magnification, from its
// position's pixel rounded to a whole one: the font's own glyphs at the size they are seen at.
class SharpText {
public:
    // Draws `text`, laid out in the target's current view (no rotation, its scale 1), as sharp
    // as the target's pixels allow; the target keeps its view.
    void draw(sf::RenderTarget& target, const sf::Text& text);

    // How many pixels a picture unit takes in the target's current view.
    static float magnification(const sf::RenderTarget& target);

private:
    // The text drawn at pixel size, kept from draw to draw so that a frame allocates nothing
    // once every text has been drawn at the window's size.
    sf::Text scratch;
};

// Draws `text` sharp through `sharp` when it is given, else through the target's view as it is.
void draw_text(sf::RenderTarget& target, const sf::Text& text, SharpText* sharp);
