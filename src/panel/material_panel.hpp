#pragma once

#include "catalogue/catalogue.hpp"
#include "panel/panel_layout.hpp"
#include "sand/particles.hpp"

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/System/Vector2.hpp>

#include <array>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class SharpText;

// Every material of a catalogue by name, over the picture: swatches of their colours in groups,
// narrowed to the names that hold what is typed while it is open. It only answers what lies where;
// the session decides what a click or a key does with it.
class MaterialPanel {
public:
    // The longest text it takes.
    static constexpr std::size_t max_typed = 16;

    // The materials of `catalogue`, the one the world steps under.
    MaterialPanel(const sf::Font& font, std::shared_ptr<const Catalogue> catalogue);

    // Opens with nothing typed, every material shown.
    void open();
    void close() { shown = false; }
    bool is_open() const { return shown; }

    // Adds a typed character: letters (kept in lower case) and spaces; anything else is ignored.
    void type(std::uint32_t character);
    // Takes back the last typed character.
    void erase_letter();
    // Scrolls the rows by `rows` (down for more than 0), where they outgrow the picture.
    void scroll(int rows);
    const std::string& typed() const { return typed_text; }

    const PanelLayout& layout() const { return current; }
    // The material whose swatch holds `point`, in picture units.
    std::optional<MaterialID> swatch_at(sf::Vector2f point) const {
        return current.swatch_at(point);
    }
    // The player's program's panel: its tools group offers wind too.
    void offer_player_tools() {
        tools = std::size(player_cell_tools);
        longest_description = player_longest_description;
        relayout();
    }
    std::optional<CellTool> tool_at(sf::Vector2f point) const { return current.tool_at(point); }
    bool contains(sf::Vector2f point) const { return current.frame.contains(point); }

    // Draws the panel while it is open, with the description of the swatch under `pointer`; with
    // `sharp`, its texts at the window's resolution.
    void draw(sf::RenderTarget& target, sf::Vector2f pointer, SharpText* sharp = nullptr) const;

    // The bounds of every text the panel may draw as it is laid out now: the typed text, the
    // headings and names shown, every description and the hint (one of which shows at a time).
    std::vector<sf::FloatRect> text_bounds() const;
    // The lines the longest description takes, wrapped to the frame's width.
    std::size_t description_lines() const { return longest_description; }

private:
    void relayout();

    std::shared_ptr<const Catalogue> catalogue;
    bool shown = false;
    std::string typed_text;
    std::size_t scroll_rows = 0;
    PanelLayout current;

    sf::RectangleShape frame;
    // One shape serves every swatch: only moved and coloured while drawing.
    mutable sf::RectangleShape swatch;
    sf::Text filter_text;
    std::array<sf::Text, material_capacity> names;
    std::array<sf::Text, material_group_count> headings;
    // One text per material's description, and one for when no swatch is under the pointer.
    std::array<sf::Text, material_capacity> descriptions;
    // The same for the tools of the tools group.
    std::array<sf::Text, std::size(player_cell_tools)> tool_names;
    std::array<sf::Text, std::size(player_cell_tools)> tool_descriptions;
    sf::Text hint;
    // How many of player_cell_tools the panel offers, and the most lines a description of the
    // materials and those tools takes: the plain run's, or the player's program's (see
    // offer_player_tools).
    std::size_t tools = std::size(cell_tools);
    std::size_t longest_description = 1;
    std::size_t player_longest_description = 1;
};
