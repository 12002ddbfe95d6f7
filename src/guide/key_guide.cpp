#include "guide/key_guide.hpp"

#include "text/sharp_text.hpp"
#include "ui/text_wrap.hpp"

#include <SFML/Graphics/RenderStates.hpp>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>

namespace {

// Picture units. The panel leaves a margin inside the 640 by 360 picture, starts below the status
// line, which would otherwise hide its title, and ends before the palette bar's column on the
// right (the bar starts 48 units from the edge, its selection band 3 units further out), so that
// the squares stay whole and clickable beside it.
constexpr float panel_left = 16.0f;
constexpr float panel_top = 26.0f;
constexpr float panel_right = 586.0f;
constexpr float panel_bottom = 354.0f;
constexpr float inset = 14.0f;
constexpr float first_row = 52.0f;
// Between a key and its effect, and between two columns of rows.
constexpr float key_gap = 14.0f;
constexpr float column_gap = 18.0f;
// The most of a column a wrapped guide's keys take before they wrap.
constexpr float key_share = 0.34f;
constexpr unsigned title_size = 15;
// The rows take the first of these text sizes and row heights that fits them all, from the one
// that reads best at the window's first size down to the smallest that still reads when the
// window is larger.
struct RowStyle {
    unsigned size;
    float height;
};
constexpr RowStyle row_styles[] = {{13, 16.0f}, {12, 15.0f}, {11, 14.0f}, {10, 13.0f},
                                   {9, 12.0f},  {8, 11.0f},  {8, 10.0f},  {7, 9.0f}};

const sf::Color key_colour(255, 220, 120, 255);

float right_of(const sf::Text& text) {
    const sf::FloatRect b = text.getGlobalBounds();
    return b.left + b.width;
}

float bottom_of(const sf::Text& text) {
    const sf::FloatRect b = text.getGlobalBounds();
    return b.top + b.height;
}

// The rows laid out at `size` in `columns` columns side by side, into `texts` after the title;
// false when they do not all fit inside the panel.
bool lay_out_rows(std::vector<sf::Text>& texts, const sf::Font& font, const GuideLines& rows,
                  RowStyle style, std::size_t columns) {
    texts.resize(1);
    const unsigned size = style.size;
    const float row_height = style.height;
    const std::size_t per_column = (rows.size() + columns - 1) / columns;
    const float left = panel_left + inset;
    const float column_width =
        (panel_right - inset - left - column_gap * static_cast<float>(columns - 1)) /
        static_cast<float>(columns);
    bool fits = true;
    for (std::size_t c = 0; c < columns; ++c) {
        const std::size_t first = c * per_column;
        const std::size_t last = std::min(rows.size(), first + per_column);
        const float column_left = left + static_cast<float>(c) * (column_width + column_gap);
        float key_width = 0.0f;
        for (std::size_t r = first; r < last; ++r) {
            key_width =
                std::max(key_width, sf::Text(rows[r].first, font, size).getLocalBounds().width);
        }
        const float effect_left = column_left + key_width + key_gap;
        for (std::size_t r = first; r < last; ++r) {
            const float y = first_row + row_height * static_cast<float>(r - first);
            sf::Text key_text(rows[r].first, font, size);
            key_text.setPosition(column_left, y);
            key_text.setFillColor(key_colour);
            sf::Text effect_text(rows[r].second, font, size);
            effect_text.setPosition(effect_left, y);
            effect_text.setFillColor(sf::Color::White);
            fits = fits && right_of(effect_text) <= column_left + column_width &&
                   bottom_of(effect_text) <= panel_bottom - 4.0f &&
                   bottom_of(key_text) <= panel_bottom - 4.0f;
            texts.push_back(key_text);
            texts.push_back(effect_text);
        }
    }
    return fits;
}

// A wrapped guide's row: its key and its effect, each wrapped, and the lines the taller takes.
struct WrappedRow {
    sf::Text key;
    sf::Text effect;
    std::size_t lines;
};

WrappedRow wrapped_row(const GuideLines::value_type& row, const sf::Font& font, unsigned size,
                       float key_room, float effect_room) {
    WrappedRow wrapped{sf::Text(row.first, font, size), sf::Text(row.second, font, size), 1};
    const std::size_t key_lines = wrap_at_spaces(wrapped.key, key_room);
    wrapped.lines = std::max(key_lines, wrap_at_spaces(wrapped.effect, effect_room));
    return wrapped;
}

// The rows in up to `columns` columns, each key wrapped to at most a third of its column or so (a
// long chord of modifiers and a button) and each effect to the room the keys leave it, a row as
// high as its lines; false when they do not all fit inside the panel. The rows run down the first
// column until the next one would reach past the panel's foot, then down the next, each column's
// keys as wide as its widest.
bool lay_out_wrapped(std::vector<sf::Text>& texts, const sf::Font& font, const GuideLines& rows,
                     RowStyle style, std::size_t columns) {
    texts.resize(1);
    const float left = panel_left + inset;
    const float column_width =
        (panel_right - inset - left - column_gap * static_cast<float>(columns - 1)) /
        static_cast<float>(columns);
    const float key_room = key_share * column_width;
    const float bottom = panel_bottom - 4.0f;
    // The text's own spacing between the lines of one row.
    const float line_height = font.getLineSpacing(style.size);
    const auto row_height = [&](std::size_t lines) {
        return style.height + line_height * static_cast<float>(lines - 1);
    };
    const auto key_width_of = [&](std::size_t r) {
        sf::Text key_text(rows[r].first, font, style.size);
        wrap_at_spaces(key_text, key_room);
        return key_text.getLocalBounds().width;
    };
    // How far down the rows [first, last) reach, their keys `key_width` wide.
    const auto column_bottom = [&](std::size_t first, std::size_t last, float key_width) {
        float y = first_row;
        for (std::size_t r = first; r < last; ++r) {
            y += row_height(wrapped_row(rows[r], font, style.size, key_room,
                                        column_width - key_width - key_gap - 2.0f)
                                .lines);
        }
        return y;
    };
    // Which rows each column takes: each the next row while they all still fit with its keys'
    // width.
    std::vector<std::size_t> column_starts = {0};
    float column_keys = 0.0f;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const float with = std::max(column_keys, key_width_of(r));
        if (r > column_starts.back() && column_bottom(column_starts.back(), r + 1, with) > bottom) {
            column_starts.push_back(r);
            column_keys = key_width_of(r);
        } else {
            column_keys = with;
        }
    }
    if (column_starts.size() > columns) {
        return false;
    }
    column_starts.push_back(rows.size());
    bool fits = true;
    for (std::size_t c = 0; c + 1 < column_starts.size(); ++c) {
        const std::size_t first = column_starts[c];
        const std::size_t last = column_starts[c + 1];
        const float column_left = left + static_cast<float>(c) * (column_width + column_gap);
        float key_width = 0.0f;
        for (std::size_t r = first; r < last; ++r) {
            sf::Text key_text(rows[r].first, font, style.size);
            wrap_at_spaces(key_text, key_room);
            key_width = std::max(key_width, key_text.getLocalBounds().width);
        }
        const float effect_left = column_left + key_width + key_gap;
        float y = first_row;
        for (std::size_t r = first; r < last; ++r) {
            WrappedRow row = wrapped_row(rows[r], font, style.size, key_room,
                                         column_left + column_width - effect_left - 2.0f);
            row.key.setPosition(column_left, y);
            row.key.setFillColor(key_colour);
            row.effect.setPosition(effect_left, y);
            row.effect.setFillColor(sf::Color::White);
            fits = fits && right_of(row.effect) <= column_left + column_width &&
                   bottom_of(row.effect) <= bottom && bottom_of(row.key) <= bottom;
            texts.push_back(row.key);
            texts.push_back(row.effect);
            y += row_height(row.lines);
        }
    }
    return fits;
}

}  // namespace

KeyGuide::KeyGuide(const sf::Font& font, const GuideLines& rows) : font(&font), rows(rows) {
    panel.setPosition(panel_left, panel_top);
    panel.setSize({panel_right - panel_left, panel_bottom - panel_top});
    // Nearly opaque: the overlay text underneath would otherwise read through the rows.
    panel.setFillColor(sf::Color(0, 0, 0, 245));
    // Negative: the frame lies inside the panel, so the panel's bounds are all it covers.
    panel.setOutlineThickness(-1.0f);
    panel.setOutlineColor(sf::Color(160, 160, 160, 255));

    sf::Text title("Keys and buttons", font, title_size);
    title.setPosition(panel_left + inset, panel_top + 6.0f);
    title.setFillColor(key_colour);
    texts.push_back(title);
    lay_out_usual();
}

void KeyGuide::lay_out_usual() {
    // The largest text that fits, in one column where it can and in two where the rows are too
    // many for one and short enough for two; the smallest in one column when nothing fits (the
    // test of the boxes says so).
    for (const RowStyle style : row_styles) {
        for (std::size_t columns = 1; columns <= 2; ++columns) {
            if (lay_out_rows(texts, *font, rows, style, columns)) {
                return;
            }
        }
    }
    lay_out_rows(texts, *font, rows, row_styles[std::size(row_styles) - 1], 1);
}

void KeyGuide::wrap_rows() {
    // Two columns where they fit, three for a longer table; a smaller size only when neither does.
    for (const RowStyle style : row_styles) {
        if (style.size < 8) {
            break;
        }
        for (std::size_t columns = 2; columns <= 3; ++columns) {
            if (lay_out_wrapped(texts, *font, rows, style, columns)) {
                return;
            }
        }
    }
    lay_out_usual();
}

void KeyGuide::draw(sf::RenderTarget& target, SharpText* sharp) const {
    if (!shown) {
        return;
    }
    target.draw(panel, sf::RenderStates::Default);
    for (const sf::Text& text : texts) {
        draw_text(target, text, sharp);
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

std::vector<sf::FloatRect> KeyGuide::text_boxes() const {
    std::vector<sf::FloatRect> boxes;
    for (const sf::Text& text : texts) {
        boxes.push_back(text.getGlobalBounds());
    }
    return boxes;
}
