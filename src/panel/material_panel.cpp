#include "panel/material_panel.hpp"

#include <SFML/Graphics/Color.hpp>

#include <algorithm>
#include <cstddef>

namespace {

constexpr unsigned name_size = 12;
constexpr unsigned heading_size = 12;
const sf::Color panel_fill(24, 24, 24, 235);
const sf::Color panel_edge(160, 160, 160, 255);
const sf::Color heading_colour(170, 170, 170, 255);
const sf::Color hint_colour(200, 200, 120, 255);

// Breaks `text` into lines no wider than `width` at its spaces (a single word wider than that
// keeps a line of its own); returns the number of lines.
std::size_t wrap(sf::Text& text, float width) {
    const sf::String whole = text.getString();
    sf::String wrapped;
    sf::String line;
    std::size_t lines = 1;
    std::size_t start = 0;
    while (start < whole.getSize()) {
        std::size_t end = whole.find(" ", start);
        if (end == sf::String::InvalidPos) {
            end = whole.getSize();
        }
        const sf::String word = whole.substring(start, end - start);
        const sf::String longer = line.isEmpty() ? word : line + " " + word;
        text.setString(longer);
        if (!line.isEmpty() && text.getLocalBounds().width > width) {
            wrapped += line + "\n";
            ++lines;
            line = word;
        } else {
            line = longer;
        }
        start = end + 1;
    }
    text.setString(wrapped + line);
    return lines;
}

}  // namespace

MaterialPanel::MaterialPanel(const sf::Font& font)
    : filter_text("", font, name_size), hint("", font, heading_size) {
    frame.setFillColor(panel_fill);
    frame.setOutlineColor(panel_edge);
    // Negative: the edge lies inside the frame, so nothing is drawn past it.
    frame.setOutlineThickness(-1.0f);
    swatch.setSize({PanelLayout::swatch_side, PanelLayout::swatch_side});
    swatch.setOutlineColor(panel_edge);
    swatch.setOutlineThickness(-1.0f);
    for (std::size_t i = 0; i < registered_materials; ++i) {
        const MaterialID material = static_cast<MaterialID>(i);
        names[i] = sf::Text(panel_name(material), font, name_size);
        descriptions[i] =
            sf::Text(panel_name(material) + ": " + material_traits[material].description, font,
                     heading_size);
        descriptions[i].setFillColor(hint_colour);
        // Wrapped to the frame, which leaves room for the longest.
        longest_description =
            std::max(longest_description,
                     wrap(descriptions[i], PanelLayout::frame_width - 2.0f * PanelLayout::padding));
    }
    for (std::size_t g = 0; g < material_group_count; ++g) {
        headings[g] = sf::Text(group_name(static_cast<MaterialGroup>(g)), font, heading_size);
        headings[g].setFillColor(heading_colour);
    }
    hint.setString(
        "click a material, or type to narrow; Enter takes the first, Tab or Escape closes");
    hint.setFillColor(heading_colour);
    relayout();
}

void MaterialPanel::open() {
    typed_text.clear();
    relayout();
    shown = true;
}

void MaterialPanel::type(std::uint32_t character) {
    const bool letter =
        (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z');
    if ((!letter && character != ' ') || typed_text.size() >= max_typed) {
        return;
    }
    typed_text += letter ? static_cast<char>(character | 0x20u) : ' ';
    relayout();
}

void MaterialPanel::erase_letter() {
    if (!typed_text.empty()) {
        typed_text.pop_back();
        relayout();
    }
}

void MaterialPanel::relayout() {
    current = lay_out_panel(typed_text, longest_description);
    filter_text.setString(current.swatch_count == 0
                              ? "find: " + typed_text + "_   (no material has that in its name)"
                              : "find: " + typed_text + "_");
    filter_text.setPosition(current.filter_position);
    const sf::Vector2f text_offset(PanelLayout::swatch_side + 5.0f, 1.0f);
    for (std::size_t i = 0; i < current.swatch_count; ++i) {
        const PanelLayout::Swatch& place = current.swatches[i];
        names[static_cast<std::size_t>(place.material)].setPosition(
            sf::Vector2f(place.cell.left, place.cell.top) + text_offset);
    }
    for (std::size_t i = 0; i < current.heading_count; ++i) {
        const PanelLayout::Heading& heading = current.headings[i];
        headings[static_cast<std::size_t>(heading.group)].setPosition(heading.position +
                                                                      sf::Vector2f(0.0f, 2.0f));
    }
    for (sf::Text& description : descriptions) {
        description.setPosition(current.description_position);
    }
    hint.setPosition(current.description_position);
    frame.setPosition(current.frame.left, current.frame.top);
    frame.setSize({current.frame.width, current.frame.height});
}

void MaterialPanel::draw(sf::RenderTarget& target, sf::Vector2f pointer) const {
    if (!shown) {
        return;
    }
    target.draw(frame);
    target.draw(filter_text);
    for (std::size_t i = 0; i < current.heading_count; ++i) {
        target.draw(headings[static_cast<std::size_t>(current.headings[i].group)]);
    }
    for (std::size_t i = 0; i < current.swatch_count; ++i) {
        const PanelLayout::Swatch& place = current.swatches[i];
        swatch.setPosition(place.cell.left, place.cell.top + 3.0f);
        swatch.setFillColor(materials[place.material].base_color);
        target.draw(swatch);
        target.draw(names[static_cast<std::size_t>(place.material)]);
    }
    const std::optional<MaterialID> hovered = current.swatch_at(pointer);
    target.draw(hovered ? descriptions[static_cast<std::size_t>(*hovered)] : hint);
}

std::vector<sf::FloatRect> MaterialPanel::text_bounds() const {
    std::vector<sf::FloatRect> all = {filter_text.getGlobalBounds(), hint.getGlobalBounds()};
    for (std::size_t i = 0; i < current.heading_count; ++i) {
        all.push_back(
            headings[static_cast<std::size_t>(current.headings[i].group)].getGlobalBounds());
    }
    for (std::size_t i = 0; i < current.swatch_count; ++i) {
        all.push_back(
            names[static_cast<std::size_t>(current.swatches[i].material)].getGlobalBounds());
    }
    for (std::size_t i = 0; i < registered_materials; ++i) {
        all.push_back(descriptions[i].getGlobalBounds());
    }
    return all;
}
