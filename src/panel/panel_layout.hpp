#pragma once

#include "sand/particles.hpp"
#include "tunables/tunables.hpp"

#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Vector2.hpp>

#include <array>
#include <cstddef>
#include <optional>
#include <string>

// Where the material panel puts things, worked out from the catalogue and the typed filter alone,
// in picture units, so that it can be tried without a window.

// A group's heading.
const char* group_name(MaterialGroup group);

// The group a material is shown in: the catalogue's own column for it.
MaterialGroup group_of(MaterialID material);

// A material's name as the panel shows it: its command-line name, with spaces for hyphens.
std::string panel_name(MaterialID material);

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
    static constexpr float heading_width = 80.0f;
    static constexpr float swatch_width = 96.0f;
    static constexpr float swatch_side = 14.0f;
    static constexpr std::size_t columns = 5;

    struct Swatch {
        MaterialID material = MaterialID::Air;
        // The whole cell that takes the click: the colour square and the name beside it.
        sf::FloatRect cell;
    };
    struct Heading {
        MaterialGroup group = MaterialGroup::Solids;
        sf::Vector2f position;
    };

    sf::FloatRect frame;
    // Where the typed text and the hovered material's description go.
    sf::Vector2f filter_position;
    sf::Vector2f description_position;
    std::array<Swatch, material_capacity> swatches{};
    std::size_t swatch_count = 0;
    std::array<Heading, material_group_count> headings{};
    std::size_t heading_count = 0;

    // The material whose swatch holds `point`, if any.
    std::optional<MaterialID> swatch_at(sf::Vector2f point) const;
};

// Lays the panel out for the materials whose names hold `typed`, group by group in the groups'
// order and in the catalogue's order within each, `columns` to a row beside the group's heading,
// with room at the foot for a description of `description_lines` lines.
PanelLayout lay_out_panel(const std::string& typed, std::size_t description_lines = 1);
