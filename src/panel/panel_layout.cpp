/*
 * Places the panel's swatches and headings by walking the groups in order, and within each the
 * materials and then the tools, keeping those whose name holds the typed text. The work runs in
 * two steps: lay_out_at sets out all the rows however far down they reach, and scrolled cuts that
 * down to a window of rows if the frame would pass the picture's foot. Row sizes are chosen
 * beforehand from the unfiltered catalogue. Nothing is kept between calls, so the same arguments
 * give the same layout.
 */
#include "panel/panel_layout.hpp"

#include <algorithm>
#include <cctype>

namespace {

using M = MaterialID;

// The cast matters where char is signed: std::tolower is undefined for negative values other than
// EOF.
char lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// The panel at the sizes of `metrics`.
PanelLayout lay_out_at(const Catalogue& catalogue, const std::string& typed,
                       std::size_t description_lines, const PanelMetrics& metrics,
                       std::size_t tools = std::size(cell_tools)) {
    using L = PanelLayout;
    // `tools` must not exceed the length of player_cell_tools, which is indexed up to it below. A
    // material belongs to one group and so is placed at most once, which keeps the swatches within
    // their array.
    PanelLayout layout;
    layout.metrics = metrics;
    const float left = L::frame_left + L::padding;
    layout.filter_position = {left, L::frame_top + L::padding};
    // The first row starts at 52: 16 for the frame's top, 10 of padding, 20 for the line of typed
    // text and a gap of 6.
    float y = L::frame_top + L::padding + L::line_height + 6.0f;
    for (std::size_t g = 0; g < material_group_count; ++g) {
        const MaterialGroup group = static_cast<MaterialGroup>(g);
        std::size_t in_row = 0;
        // The tools group ends with the tools that are no materials.
        const std::size_t tools_here = group == MaterialGroup::Tools ? tools : 0;
        // Indices past the catalogue's count stand for tools: with 40 materials, index 41 is the
        // second tool. Outside the tools group there are none.
        for (std::size_t i = 0; i < catalogue.count + tools_here; ++i) {
            // Made anew on each pass, so a material's swatch never carries the tool of the one
            // before.
            PanelLayout::Swatch swatch;
            if (i < catalogue.count) {
                swatch.material = static_cast<M>(i);
                if (group_of(catalogue, swatch.material) != group) {
                    continue;
                }
            } else {
                swatch.tool = player_cell_tools[i - catalogue.count];
            }
            const std::string name =
                swatch.tool ? cell_tool_name(*swatch.tool) : panel_name(catalogue, swatch.material);
            if (!name_matches(name, typed)) {
                continue;
            }
            // The heading is added with the group's first match, level with its first row, so a
            // group without a match takes neither a heading nor a row.
            if (in_row == 0) {
                if (layout.heading_count == 0 ||
                    layout.headings[layout.heading_count - 1].group != group) {
                    layout.headings[layout.heading_count++] = {group, {left, y}};
                }
            } else if (in_row == metrics.columns) {
                // A row is broken only when one more swatch needs the room, so a group that
                // exactly fills its row leaves no empty one behind. With 5 columns the sixth match
                // moves to column 0, one row lower.
                in_row = 0;
                y += metrics.line_height;
            }
            // At the usual sizes the third swatch of a row starts at 22 + 80 + 2 * 96 = 294.
            const float x =
                left + metrics.heading_width + metrics.swatch_width * static_cast<float>(in_row);
            // The cell stops 4 units short of the next column, and a point in that gap hits
            // neither swatch. Rows touch without overlapping, as a rectangle does not contain its
            // bottom edge.
            swatch.cell = {x, y, metrics.swatch_width - 4.0f, metrics.line_height};
            layout.swatches[layout.swatch_count++] = swatch;
            ++in_row;
        }
        // Closes the group's last row, full or not, so that the next group starts on a row of its
        // own.
        if (in_row > 0) {
            y += metrics.line_height;
        }
    }
    layout.description_position = {left, y + 6.0f};
    // The first line is already counted in line_height. A description of two lines adds 14, which
    // puts the frame's bottom at y + 50 instead of y + 36.
    const float extra_lines = static_cast<float>(description_lines > 1 ? description_lines - 1 : 0);
    const float bottom =
        y + 6.0f + L::line_height + extra_lines * L::description_line_spacing + L::padding;
    layout.frame = {L::frame_left, L::frame_top, L::frame_width, bottom - L::frame_top};
    return layout;
}

// The layout shown through a window of rows that ends above the description at the picture's
// foot, `scroll_rows` rows down, where the whole would reach past it.
PanelLayout scrolled(PanelLayout layout, std::size_t scroll_rows) {
    using L = PanelLayout;
    const float bottom = layout.frame.top + layout.frame.height;
    // A layout that fits is returned untouched, with both row counts still 0, whatever scroll was
    // asked for. The test for no swatches also guards the read of the first one below.
    if (bottom <= L::dense_bottom || layout.swatch_count == 0) {
        return layout;
    }
    const float rows_top = layout.swatches[0].cell.top;
    // Takes back the gap of 6 that lay_out_at put between the last row and the description; the
    // two have to stay the same.
    const float rows_bottom = layout.description_position.y - 6.0f;
    // What the foot needs under the rows: gap, description and padding, 36 units for a description
    // of one line. It is set aside first, and the rows get what remains.
    const float below = bottom - rows_bottom;
    const float shown_bottom = L::dense_bottom - below;
    const float row = layout.metrics.line_height;
    // Rounded down, so a row that would fit only in part is not counted.
    const auto shown_rows = static_cast<std::size_t>((shown_bottom - rows_top) / row);
    // The division should come out whole, and the added half keeps a small float error from losing
    // a row.
    const auto all_rows = static_cast<std::size_t>((rows_bottom - rows_top) / row + 0.5f);
    layout.scrollable_rows = all_rows > shown_rows ? all_rows - shown_rows : 0;
    // A scroll beyond the end stops at the last full window, and the caller can read here how far
    // it really went.
    layout.scrolled_rows = std::min(scroll_rows, layout.scrollable_rows);
    const float shift = row * static_cast<float>(layout.scrolled_rows);
    // The window ends on a whole row, so the description follows the last row shown without a
    // partial gap.
    const float window_bottom = rows_top + row * static_cast<float>(shown_rows);
    // Each of `count` items moved up by the shift, and kept where it lies wholly in the window.
    const auto keep_shown = [&](auto& items, std::size_t& count, auto top_of) {
        // Packs the kept items to the front in their old order. Writing in place works because
        // `kept` never gets ahead of `i`; entries past the new count are left over and must not be
        // read. With rows of 14 from 52, ten of them shown and three scrolled off, a swatch at 220
        // moves to 178, ends at 192 and stays, while one at 234 moves to 192 and is dropped.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < count; ++i) {
            auto item = items[i];
            float& top = top_of(item);
            top -= shift;
            if (top >= rows_top && top + row <= window_bottom + 0.5f) {
                items[kept++] = item;
            }
        }
        count = kept;
    };
    keep_shown(layout.swatches, layout.swatch_count,
               [](L::Swatch& swatch) -> float& { return swatch.cell.top; });
    // A heading goes with its group's first row: once that is scrolled off, the group's other rows
    // stand without one.
    keep_shown(layout.headings, layout.heading_count,
               [](L::Heading& heading) -> float& { return heading.position.y; });
    layout.description_position.y = window_bottom + 6.0f;
    // The frame now ends exactly at the lowest line allowed, however many rows fit.
    layout.frame.height = L::dense_bottom - layout.frame.top;
    return layout;
}

}  // namespace

const char* group_name(MaterialGroup group) {
    // In the order of MaterialGroup, whose value is the index; a new group needs its name at the
    // matching place.
    static const char* const names[material_group_count] = {
        "solids", "powders", "liquids", "gases", "fire and fuel", "life", "tools", "electricity"};
    return names[static_cast<std::size_t>(group)];
}

MaterialGroup group_of(const Catalogue& catalogue, MaterialID material) {
    return catalogue.traits_of(material).group;
}

// The filter is matched against this form, and as the panel takes only letters and spaces, a name
// with a hyphen could not be typed in full.
std::string panel_name(const Catalogue& catalogue, MaterialID material) {
    std::string name = catalogue.name(material);
    for (char& c : name) {
        if (c == '-') {
            c = ' ';
        }
    }
    return name;
}

// Tries the typed text at each place in the name where it still fits: "and" fails at the start of
// "sand" and matches one letter on. An empty text matches at once, which is how an unfiltered
// panel shows everything.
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
        // A tool's swatch still holds the default material, Air, so without the second test a
        // click on a tool would pick Air.
        if (swatches[i].cell.contains(point) && !swatches[i].tool) {
            return swatches[i].material;
        }
    }
    return std::nullopt;
}

std::optional<CellTool> PanelLayout::tool_at(sf::Vector2f point) const {
    for (std::size_t i = 0; i < swatch_count; ++i) {
        if (swatches[i].cell.contains(point) && swatches[i].tool) {
            return swatches[i].tool;
        }
    }
    return std::nullopt;
}

// Measured with no filter, one line of description and the default tools. The result depends on
// the catalogue alone, which the panel relies on: its texts are made once, at the text size given
// here.
PanelMetrics panel_metrics(const Catalogue& catalogue) {
    const PanelLayout whole = lay_out_at(catalogue, "", 1, PanelLayout::usual);
    return whole.frame.top + whole.frame.height <= PanelLayout::usual_bottom ? PanelLayout::usual
                                                                             : PanelLayout::dense;
}

PanelLayout lay_out_panel(const Catalogue& catalogue, const std::string& typed,
                          std::size_t description_lines, std::size_t scroll_rows,
                          std::size_t tools) {
    // The real filter, description and tools come in only here, so they can lengthen the panel and
    // make it scroll but not change its row sizes.
    PanelLayout layout =
        lay_out_at(catalogue, typed, description_lines, panel_metrics(catalogue), tools);
    return scrolled(layout, scroll_rows);
}
