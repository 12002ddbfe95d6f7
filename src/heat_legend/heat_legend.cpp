/*
 * Builds a temperature scale once, in picture units, and then only redraws it. The constructor
 * fills one vertex array with one-unit colour columns and another with ticks, sets a figure under
 * each tick and a caption above, and grows a bounding box around them. Drawing changes none of
 * this, so the font given at construction must outlive the legend: SFML texts keep a pointer to
 * it.
 */
#include "heat_legend/heat_legend.hpp"

#include "picture/cell_colors.hpp"
#include "text/sharp_text.hpp"

#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/Vertex.hpp>
#include <SFML/System/String.hpp>

#include <algorithm>
#include <string>

namespace {

// Picture units: below the grid (which ends at 288), right of the general overlay text and left
// of the cell text, which starts at x 450.
constexpr float strip_left = 228.0f;
// A whole number, so that marks fall exactly on columns and the strip's width converts to int
// without loss.
constexpr float mark_spacing = 26.0f;
constexpr float caption_top = 290.0f;
constexpr float strip_top = 305.0f;
constexpr float strip_height = 10.0f;
constexpr float tick_length = 3.0f;
constexpr unsigned figure_size = 9;
constexpr unsigned caption_size = 11;
const sf::Color text_colour(220, 220, 220, 255);

// Two triangles sharing the diagonal a to c, six vertices per rectangle, so many rectangles fit in
// one array and one draw call.
void put_rectangle(sf::VertexArray& array, float left, float top, float width, float height,
                   sf::Color color) {
    const sf::Vertex a({left, top}, color);
    const sf::Vertex b({left + width, top}, color);
    const sf::Vertex c({left + width, top + height}, color);
    const sf::Vertex d({left, top + height}, color);
    for (const sf::Vertex& v : {a, b, c, a, c, d}) {
        array.append(v);
    }
}

sf::FloatRect united(const sf::FloatRect& a, const sf::FloatRect& b) {
    const float left = std::min(a.left, b.left);
    const float top = std::min(a.top, b.top);
    const float right = std::max(a.left + a.width, b.left + b.width);
    const float bottom = std::max(a.top + a.height, b.top + b.height);
    return {left, top, right - left, bottom - top};
}

}  // namespace

float HeatLegend::mark_x(std::size_t i) const {
    return strip_left + mark_spacing * static_cast<float>(i);
}

HeatLegend::HeatLegend(const sf::Font& font) {
    const float width = mark_spacing * static_cast<float>(mark_count - 1);
    // The extra unit gives the last mark a full column of its own.
    strip_box = {strip_left, strip_top, width + 1.0f, strip_height};
    // Column k covers [left + k, left + k + 1) and takes the colour of its left edge's place on
    // the scale, so a mark's column shows exactly its temperature's colour.
    const int columns = static_cast<int>(width) + 1;
    for (int k = 0; k < columns; ++k) {
        const float along = static_cast<float>(k) / mark_spacing;
        // The last column lies exactly on the last mark; without the cap, below + 1 would index
        // past the end. Column 39 gives along 1.5, so below is 1, part is 0.5 and the temperature
        // is halfway between marks 1 and 2.
        const std::size_t below = std::min(static_cast<std::size_t>(along), mark_count - 2);
        const float part = along - static_cast<float>(below);
        const float temp = static_cast<float>(marks[below]) +
                           part * static_cast<float>(marks[below + 1] - marks[below]);
        put_rectangle(strip, strip_left + static_cast<float>(k), strip_top, 1.0f, strip_height,
                      thermal_color(temp));
    }
    // Starts from the strip because uniting with an empty rectangle would stretch the box to the
    // picture's origin.
    box = strip_box;
    for (std::size_t i = 0; i < mark_count; ++i) {
        const float x = mark_x(i);
        put_rectangle(ticks, x, strip_top + strip_height, 1.0f, tick_length, text_colour);
        sf::Text& figure = figures[i];
        figure = sf::Text(std::to_string(marks[i]), font, figure_size);
        figure.setFillColor(text_colour);
        // Centred under its mark, on whole units so that it stays crisp.
        const sf::FloatRect local = figure.getLocalBounds();
        figure.setPosition(
            static_cast<float>(static_cast<int>(x + 0.5f - local.left - local.width / 2.0f)),
            strip_top + strip_height + tick_length + 1.0f);
        box = united(box, figure.getGlobalBounds());
    }
    // A wide string, since SFML converts narrow ones by locale, which could garble the degree
    // sign.
    caption = sf::Text(sf::String(L"temperature, \u00b0C"), font, caption_size);
    caption.setFillColor(text_colour);
    caption.setPosition(strip_left, caption_top);
    box = united(box, caption.getGlobalBounds());
}

void HeatLegend::draw(sf::RenderTarget& target, SharpText* sharp) const {
    target.draw(strip, sf::RenderStates::Default);
    target.draw(ticks, sf::RenderStates::Default);
    for (const sf::Text& figure : figures) {
        draw_text(target, figure, sharp);
    }
    draw_text(target, caption, sharp);
}
