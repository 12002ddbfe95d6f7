#pragma once

#include "catalogue/catalogue.hpp"
#include "sand/particles.hpp"
#include "tools/temperature_tool.hpp"
#include "tunables/tunables.hpp"

#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Vector2.hpp>

#include <array>
#include <cstddef>
#include <iterator>
#include <optional>
#include <string>

// Where the material panel puts things, worked out from a catalogue and the typed filter alone,
// in picture units, so that it can be tried without a window.

// A group's heading.
const char* group_name(MaterialGroup group);

// The group a material is shown in: the catalogue's own column for it.
MaterialGroup group_of(const Catalogue& catalogue, MaterialID material);

// A material's name as the panel shows it: its command-line name, with spaces for hyphens.
std::string panel_name(const Catalogue& catalogue, MaterialID material);

// The sizes of the swatches' rows: the usual ones, and a denser set for a catalogue whose
// swatches would not fit the picture at the usual ones.
struct PanelMetrics {
    float line_height = 20.0f;
    float swatch_width = 96.0f;
    float swatch_side = 14.0f;
    std::size_t columns = 5;
    // The size of the names' and the headings' text.
    unsigned text_size = 12;
    // The headings' column, left of the swatches.
    float heading_width = 80.0f;
};

// Whether a material's name holds the typed text, letters compared without case.
bool name_matches(const std::string& name, const std::string& typed);

struct PanelLayout {
    // The picture the panel is laid out on, and the panel's frame inside it.
    // It leaves the palette bar's column on the right free.
    static constexpr float picture_width = static_cast<float>(tunables.picture_width);
    static constexpr float picture_height = static_cast<float>(tunables.picture_height);
    static constexpr float frame_left = 12.0f;
    static constexpr float frame_top = 16.0f;
    static constexpr float frame_width = 580.0f;
    static constexpr float padding = 10.0f;
    static constexpr float line_height = 20.0f;
    // Each line past the first of a description that has to wrap: the text's own line spacing.
    static constexpr float description_line_spacing = 14.0f;
    static constexpr PanelMetrics usual{};
    // Six narrower columns of lower rows, smaller squares and text beside a narrower column of
    // headings: 64 materials and the tools, in seven groups however they fall, fit the picture.
    static constexpr PanelMetrics dense{14.0f, 82.0f, 8.0f, 6, 10, 64.0f};
    // How far down the frame with a description of one line may reach at the usual sizes: above
    // the overlay's text at the foot of the picture. A denser panel may reach as far as the
    // picture's foot.
    static constexpr float usual_bottom = 268.0f;
    static constexpr float dense_bottom = picture_height - frame_top;

    struct Swatch {
        // A material, or one of the tools that change what lies under the brush (listed after
        // the tools group's materials).
        MaterialID material = MaterialID::Air;
        std::optional<CellTool> tool;
        // The whole cell that takes the click: the colour square and the name beside it.
        sf::FloatRect cell;
    };
    struct Heading {
        MaterialGroup group = MaterialGroup::Solids;
        sf::Vector2f position;
    };

    // The sizes it was laid out at.
    PanelMetrics metrics;
    sf::FloatRect frame;
    // Where the typed text and the hovered material's description go.
    sf::Vector2f filter_position;
    sf::Vector2f description_position;
    std::array<Swatch, material_capacity + std::size(player_cell_tools)> swatches{};
    std::size_t swatch_count = 0;
    std::array<Heading, material_group_count> headings{};
    std::size_t heading_count = 0;
    // A catalogue that outgrows the picture even at the dense sizes shows a window of its rows:
    // how many rows are scrolled off the top, and the most there can be (0: it all fits).
    std::size_t scrolled_rows = 0;
    std::size_t scrollable_rows = 0;

    // The material whose swatch holds `point`, if any.
    std::optional<MaterialID> swatch_at(sf::Vector2f point) const;
    // The tool whose swatch holds `point`, if any.
    std::optional<CellTool> tool_at(sf::Vector2f point) const;
};

// The sizes the panel of a catalogue is laid out at: the usual ones where the whole catalogue
// with a description of one line fits above the overlay's text, else the dense ones. They follow
// from the whole catalogue, so that typing never changes them.
PanelMetrics panel_metrics(const Catalogue& catalogue);

// Lays the panel out for the catalogue's materials whose names hold `typed`, group by group in the
// groups' order and in the catalogue's order within each, `columns` to a row beside the group's
// heading, with room at the foot for a description of `description_lines` lines, at the sizes of
// panel_metrics.
// Where the rows outgrow the picture, the frame reaches its foot and shows the rows from
// `scroll_rows` down (at most scrollable_rows) that fit above the description: the swatches and
// headings of the rest are left out. The tools group ends with the first `tools` of
// player_cell_tools: the plain run's three, or the player's program's four.
PanelLayout lay_out_panel(const Catalogue& catalogue, const std::string& typed,
                          std::size_t description_lines = 1, std::size_t scroll_rows = 0,
                          std::size_t tools = std::size(cell_tools));
