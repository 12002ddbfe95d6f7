#include "panel/panel_layout.hpp"

#include <cctype>

namespace {

using M = MaterialID;

char lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

}  // namespace

const char* group_name(MaterialGroup group) {
    static const char* const names[material_group_count] = {
        "solids", "powders", "liquids", "gases", "fire and fuel", "life", "tools"};
    return names[static_cast<std::size_t>(group)];
}

MaterialGroup group_of(MaterialID material) {
    return material_traits[material].group;
}

std::string panel_name(MaterialID material) {
    std::string name = material_name(material);
    for (char& c : name) {
        if (c == '-') {
            c = ' ';
        }
    }
    return name;
}

bool name_matches(const std::string& name, const std::string& typed) {
    if (typed.size() > name.size()) {
        return false;
    }
    for (std::size_t start = 0; start + typed.size() <= name.size(); ++start) {
        std::size_t i = 0;
        while (i < typed.size() && lower(name[start + i]) == lower(typed[i])) {
            ++i;
        }
        if (i == typed.size()) {
            return true;
        }
    }
    return false;
}

std::optional<MaterialID> PanelLayout::swatch_at(sf::Vector2f point) const {
    for (std::size_t i = 0; i < swatch_count; ++i) {
        if (swatches[i].cell.contains(point)) {
            return swatches[i].material;
        }
    }
    return std::nullopt;
}

PanelLayout lay_out_panel(const std::string& typed, std::size_t description_lines) {
    using L = PanelLayout;
    PanelLayout layout;
    const float left = L::frame_left + L::padding;
    layout.filter_position = {left, L::frame_top + L::padding};
    float y = L::frame_top + L::padding + L::line_height + 6.0f;
    for (std::size_t g = 0; g < material_group_count; ++g) {
        const MaterialGroup group = static_cast<MaterialGroup>(g);
        std::size_t in_row = 0;
        for (std::size_t i = 0; i < registered_materials; ++i) {
            const M material = static_cast<M>(i);
            if (group_of(material) != group || !name_matches(panel_name(material), typed)) {
                continue;
            }
            if (in_row == 0) {
                if (layout.heading_count == 0 ||
                    layout.headings[layout.heading_count - 1].group != group) {
                    layout.headings[layout.heading_count++] = {group, {left, y}};
                }
            } else if (in_row == L::columns) {
                in_row = 0;
                y += L::line_height;
            }
            const float x = left + L::heading_width + L::swatch_width * static_cast<float>(in_row);
            layout.swatches[layout.swatch_count++] = {
                material, {x, y, L::swatch_width - 4.0f, L::line_height}};
            ++in_row;
        }
        if (in_row > 0) {
            y += L::line_height;
        }
    }
    layout.description_position = {left, y + 6.0f};
    const float extra_lines = static_cast<float>(description_lines > 1 ? description_lines - 1 : 0);
    const float bottom =
        y + 6.0f + L::line_height + extra_lines * L::description_line_spacing + L::padding;
    layout.frame = {L::frame_left, L::frame_top, L::frame_width, bottom - L::frame_top};
    return layout;
}
