/*
 * Builds the panel's texts once in the constructor, then only moves them as the layout changes.
 * Opening, typing, erasing and scrolling each change a little state and run relayout, which has
 * the layout worked out afresh into `current` and places the texts by it. Drawing and text_bounds
 * read `current` and those positions without working anything out, so a change of state that skips
 * relayout would leave the old picture standing. Texts are kept in arrays indexed by material,
 * group or tool, while `current` says which of them are shown.
 */
#include "panel/material_panel.hpp"

#include "text/sharp_text.hpp"
#include "ui/text_wrap.hpp"

#include <SFML/Graphics/Color.hpp>

#include <algorithm>
#include <cstddef>
#include <utility>

namespace {

constexpr unsigned name_size = 12;
// Used for the hint and the descriptions, which stay this size in a dense panel too; the headings,
// like the names, take the text size of the panel's metrics.
constexpr unsigned heading_size = 12;
// Not quite opaque: at 235 of 255 the picture under the panel shows through by about 8%.
const sf::Color panel_fill(24, 24, 24, 235);
const sf::Color panel_edge(160, 160, 160, 255);
const sf::Color heading_colour(170, 170, 170, 255);
const sf::Color hint_colour(200, 200, 120, 255);

// A tool's swatch: red heat, blue cold, a flame's orange, a pale sky for wind.
sf::Color tool_colour(CellTool tool) {
    switch (tool) {
        case CellTool::Heat:
            return {230, 60, 30, 255};
        case CellTool::Cool:
            return {120, 200, 255, 255};
        case CellTool::Ignite:
            return {255, 170, 0, 255};
        case CellTool::Wind:
            return {200, 225, 240, 255};
    }
    // Reached only by a value outside the four cases, which gets a plain white square.
    return {255, 255, 255, 255};
}

}  // namespace

// The font must outlive the panel, since each sf::Text keeps a pointer to it, and `catalogue` must
// not be null. The descriptions are wrapped before the first relayout because their line count
// decides the frame's height.
MaterialPanel::MaterialPanel(const sf::Font& font, std::shared_ptr<const Catalogue> catalogue)
    : catalogue(std::move(catalogue)),
      filter_text("", font, name_size),
      hint("", font, heading_size) {
    // Read through the member: the parameter of the same name has been moved from by now and is
    // null.
    const Catalogue& shown_catalogue = *this->catalogue;
    const PanelMetrics metrics = panel_metrics(shown_catalogue);
    frame.setFillColor(panel_fill);
    frame.setOutlineColor(panel_edge);
    // Negative: the edge lies inside the frame, so nothing is drawn past it.
    frame.setOutlineThickness(-1.0f);
    swatch.setSize({metrics.swatch_side, metrics.swatch_side});
    swatch.setOutlineColor(panel_edge);
    swatch.setOutlineThickness(-1.0f);
    // The index doubles as the material's id, so later lookups cast the id straight back to a
    // place in `names` and `descriptions`. The catalogue's count must not exceed
    // material_capacity, the size of both arrays.
    for (std::size_t i = 0; i < shown_catalogue.count; ++i) {
        const MaterialID material = static_cast<MaterialID>(i);
        const std::string name = panel_name(shown_catalogue, material);
        names[i] = sf::Text(name, font, metrics.text_size);
        descriptions[i] = sf::Text(name + ": " + shown_catalogue.traits_of(material).description,
                                   font, heading_size);
        descriptions[i].setFillColor(hint_colour);
        // Wrapped to the frame, which leaves room for the longest.
        longest_description = std::max(
            longest_description, wrap_at_spaces(descriptions[i], PanelLayout::frame_width -
                                                                     2.0f * PanelLayout::padding));
    }
    player_longest_description = longest_description;
    // Filled by position in player_cell_tools but read by the value of CellTool in relayout and
    // draw, so the list and the enum have to keep the same order.
    for (std::size_t t = 0; t < std::size(player_cell_tools); ++t) {
        const CellTool tool = player_cell_tools[t];
        tool_names[t] = sf::Text(cell_tool_name(tool), font, metrics.text_size);
        tool_descriptions[t] =
            sf::Text(std::string(cell_tool_name(tool)) + ": " + cell_tool_description(tool), font,
                     heading_size);
        tool_descriptions[t].setFillColor(hint_colour);
        // The width is 560 units: the frame's 580 less a padding of 10 on either side.
        const std::size_t lines = wrap_at_spaces(
            tool_descriptions[t], PanelLayout::frame_width - 2.0f * PanelLayout::padding);
        // The first tools count towards both maxima, those after them only towards the player's.
        // If the materials and the first tools take one line and a later tool takes two, the plain
        // panel keeps room for one line and the player's for two.
        if (t < std::size(cell_tools)) {
            longest_description = std::max(longest_description, lines);
        }
        player_longest_description = std::max(player_longest_description, lines);
    }
    player_longest_description = std::max(player_longest_description, longest_description);
    for (std::size_t g = 0; g < material_group_count; ++g) {
        headings[g] = sf::Text(group_name(static_cast<MaterialGroup>(g)), font, metrics.text_size);
        headings[g].setFillColor(heading_colour);
    }
    hint.setString(
        "click a material, or type to narrow; Enter takes the first, Tab or Escape closes");
    hint.setFillColor(heading_colour);
    // Laid out while still closed, so that layout() and text_bounds() have an answer before the
    // first open().
    relayout();
}

void MaterialPanel::open() {
    typed_text.clear();
    scroll_rows = 0;
    relayout();
    shown = true;
}

// A character that is refused, or comes when the text is full, leaves the scroll and the layout as
// they were.
void MaterialPanel::type(std::uint32_t character) {
    // Compared at full width, before the cast to char: a character such as 0x161 would otherwise
    // be cut to 0x61 and pass for 'a'.
    const bool letter =
        (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z');
    if ((!letter && character != ' ') || typed_text.size() >= max_typed) {
        return;
    }
    // Setting bit 0x20 turns an ASCII capital into its small letter ('S' 0x53 becomes 's' 0x73)
    // and leaves a small one as it is.
    typed_text += letter ? static_cast<char>(character | 0x20u) : ' ';
    // Another filter means other rows, so the view starts again from the top.
    scroll_rows = 0;
    relayout();
}

void MaterialPanel::erase_letter() {
    if (!typed_text.empty()) {
        typed_text.pop_back();
        scroll_rows = 0;
        relayout();
    }
}

void MaterialPanel::scroll(int rows) {
    // Counted from the rows really scrolled, not from those last asked for, and signed, so that
    // scrolling up past the top gives a negative number to clamp instead of wrapping round. With 2
    // of 5 rows scrolled, -4 gives -2 and then 0, while +9 gives 11 and then 5. Where all rows
    // fit, both bounds are 0 and nothing moves.
    const long wanted = static_cast<long>(current.scrolled_rows) + rows;
    const std::size_t next = static_cast<std::size_t>(
        std::clamp(wanted, 0L, static_cast<long>(current.scrollable_rows)));
    if (next != current.scrolled_rows) {
        scroll_rows = next;
        relayout();
    }
}

// Must run after each change to the typed text, the scroll, the tools or the longest description.
// `current` is replaced first, as all the positions below are read from it.
void MaterialPanel::relayout() {
    current = lay_out_panel(*catalogue, typed_text, longest_description, scroll_rows, tools);
    filter_text.setString(current.swatch_count == 0
                              ? "find: " + typed_text + "_   (no material has that in its name)"
                              : "find: " + typed_text + "_");
    filter_text.setPosition(current.filter_position);
    // Clears the colour square and a gap of 5 units: names start 19 units into the cell at the
    // usual sizes, 13 at the dense ones.
    const sf::Vector2f text_offset(current.metrics.swatch_side + 5.0f, 1.0f);
    // Only the names shown are moved. The rest keep the position of an earlier layout, so they
    // must be reached through current.swatches and not by walking `names`.
    for (std::size_t i = 0; i < current.swatch_count; ++i) {
        const PanelLayout::Swatch& place = current.swatches[i];
        sf::Text& name = place.tool ? tool_names[static_cast<std::size_t>(*place.tool)]
                                    : names[static_cast<std::size_t>(place.material)];
        name.setPosition(sf::Vector2f(place.cell.left, place.cell.top) + text_offset);
    }
    for (std::size_t i = 0; i < current.heading_count; ++i) {
        const PanelLayout::Heading& heading = current.headings[i];
        headings[static_cast<std::size_t>(heading.group)].setPosition(heading.position +
                                                                      sf::Vector2f(0.0f, 2.0f));
    }
    // All descriptions share one place and are moved together, because the pointer can pick
    // another one without a new layout.
    for (sf::Text& description : descriptions) {
        description.setPosition(current.description_position);
    }
    for (sf::Text& description : tool_descriptions) {
        description.setPosition(current.description_position);
    }
    hint.setPosition(current.description_position);
    frame.setPosition(current.frame.left, current.frame.top);
    frame.setSize({current.frame.width, current.frame.height});
}

void MaterialPanel::draw(sf::RenderTarget& target, sf::Vector2f pointer, SharpText* sharp) const {
    if (!shown) {
        return;
    }
    // The frame goes first, since whatever is drawn later lies on top of it.
    target.draw(frame);
    draw_text(target, filter_text, sharp);
    for (std::size_t i = 0; i < current.heading_count; ++i) {
        draw_text(target, headings[static_cast<std::size_t>(current.headings[i].group)], sharp);
    }
    for (std::size_t i = 0; i < current.swatch_count; ++i) {
        const PanelLayout::Swatch& place = current.swatches[i];
        // The square in the middle of its row: 3 units down in a row of the usual 20.
        swatch.setPosition(
            place.cell.left,
            place.cell.top + (current.metrics.line_height - current.metrics.swatch_side) / 2.0f);
        // Tools have no entry in the catalogue, and their swatch's material is only the default,
        // so colour and name have to come from the tool.
        if (place.tool) {
            swatch.setFillColor(tool_colour(*place.tool));
            target.draw(swatch);
            draw_text(target, tool_names[static_cast<std::size_t>(*place.tool)], sharp);
            continue;
        }
        swatch.setFillColor(catalogue->material(place.material).base_color);
        target.draw(swatch);
        draw_text(target, names[static_cast<std::size_t>(place.material)], sharp);
    }
    // Tools are asked first, because swatch_at finds nothing over a tool's swatch and the hint
    // would be drawn in place of its description.
    if (const std::optional<CellTool> tool = current.tool_at(pointer)) {
        draw_text(target, tool_descriptions[static_cast<std::size_t>(*tool)], sharp);
        return;
    }
    // Over a heading, a gap between cells or anywhere outside the swatches there is no material,
    // and the hint takes the description's place.
    const std::optional<MaterialID> hovered = current.swatch_at(pointer);
    draw_text(target, hovered ? descriptions[static_cast<std::size_t>(*hovered)] : hint, sharp);
}

// Answers for a closed panel as well, since it reads the last layout and not whether the panel is
// shown.
std::vector<sf::FloatRect> MaterialPanel::text_bounds() const {
    std::vector<sf::FloatRect> all = {filter_text.getGlobalBounds(), hint.getGlobalBounds()};
    for (std::size_t i = 0; i < current.heading_count; ++i) {
        all.push_back(
            headings[static_cast<std::size_t>(current.headings[i].group)].getGlobalBounds());
    }
    for (std::size_t i = 0; i < current.swatch_count; ++i) {
        const PanelLayout::Swatch& place = current.swatches[i];
        const sf::Text& name = place.tool ? tool_names[static_cast<std::size_t>(*place.tool)]
                                          : names[static_cast<std::size_t>(place.material)];
        all.push_back(name.getGlobalBounds());
    }
    // Stops at the catalogue's count: the array's entries beyond it are empty texts.
    for (std::size_t i = 0; i < catalogue->count; ++i) {
        all.push_back(descriptions[i].getGlobalBounds());
    }
    // Tools that are not offered are left out, as no room was kept for their descriptions.
    for (std::size_t t = 0; t < tools; ++t) {
        all.push_back(tool_descriptions[t].getGlobalBounds());
    }
    return all;
}
