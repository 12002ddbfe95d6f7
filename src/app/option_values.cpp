/*
 * Reads option values by splitting text at its separators and checking every piece before building
 * a result, so a bad piece anywhere refuses the whole value. Whole numbers pass through
 * parse_number, which sizes use directly and cell lists reach through parse_numbers with one pair
 * of bounds per number. The edit readers combine such a list with a material or a number of
 * degrees. Materials are looked up in the catalogue the caller passes, while the two functions
 * that list names use the built-in one. Failure is an empty optional with no reason, so wording
 * the message is left to the caller.
 */
#include "app/option_values.hpp"

#include "catalogue/catalogue.hpp"
#include "controls/controls.hpp"
#include "tunables/tunables.hpp"

#include <cerrno>
#include <cstdlib>
#include <vector>

std::optional<unsigned long long> parse_number(const std::string& text, unsigned long long low,
                                               unsigned long long high) {
    // The largest 64-bit value, 18446744073709551615, has 20 digits. Longer text is refused even
    // when it is only padded with zeros; a 20-digit number that is still too large is caught below
    // by ERANGE.
    if (text.empty() || text.size() > 20) {
        return std::nullopt;
    }
    // strtoull would skip leading spaces, accept a sign (turning "-1" into a huge value) and stop
    // quietly at the first stray character, so digits are checked first.
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    // strtoull sets errno on overflow but does not clear it on success, so an ERANGE left by an
    // earlier call would refuse a good number.
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    if (errno == ERANGE || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

std::optional<sf::Vector2i> parse_size(const std::string& text) {
    // Only the first 'x' splits: "640x480" gives 640 and 480, while "640x480x2" leaves "480x2" for
    // the rows, which parse_number refuses. An empty side is refused there too.
    const std::size_t x = text.find('x');
    if (x == std::string::npos) {
        return std::nullopt;
    }
    const auto columns = parse_number(text.substr(0, x), 1, tunables.largest_columns);
    const auto rows = parse_number(text.substr(x + 1), 1, tunables.largest_rows);
    if (!columns || !rows) {
        return std::nullopt;
    }
    return sf::Vector2i(static_cast<int>(*columns), static_cast<int>(*rows));
}

int degree_span() {
    return static_cast<int>(tunables.hottest - tunables.coldest);
}

std::optional<float> parse_degrees(const std::string& text) {
    // The emptiness test comes first so that text[0] is read only when there is a character; k
    // then starts past a minus, if any.
    std::size_t k = text.empty() || text[0] != '-' ? 0 : 1;
    const std::size_t digits_from = k;
    while (k < text.size() && text[k] >= '0' && text[k] <= '9') {
        ++k;
    }
    if (k == digits_from) {
        return std::nullopt;
    }
    if (k < text.size() && text[k] == '.') {
        // The increment steps over the point before the digits are counted, so "2." has no
        // fraction and is refused, "2.125" passes and "2.1250" has one decimal too many.
        const std::size_t fraction_from = ++k;
        while (k < text.size() && text[k] >= '0' && text[k] <= '9') {
            ++k;
        }
        if (k == fraction_from || k - fraction_from > static_cast<std::size_t>(degree_decimals)) {
            return std::nullopt;
        }
    }
    // Anything left over, such as the "e3" of "1e3", is refused here, before strtof could read it
    // as an exponent.
    if (k != text.size()) {
        return std::nullopt;
    }
    const float degrees = std::strtof(text.c_str(), nullptr);
    const float span = static_cast<float>(degree_span());
    if (degrees < -span || degrees > span) {
        return std::nullopt;
    }
    return degrees;
}

// The command line is read before any world exists: its names are the built-in catalogue's.
std::optional<MaterialID> material_named(const std::string& name, const Catalogue& catalogue) {
    return catalogue.find(name);
}

std::string all_material_names() {
    const Catalogue& catalogue = *builtin_catalogue();
    std::string names;
    for (std::size_t k = 0; k < catalogue.count; ++k) {
        names += names.empty() ? "" : " ";
        names += catalogue.name(static_cast<MaterialID>(k));
    }
    return names;
}

std::string material_name_lines(std::size_t indent, std::size_t width) {
    std::string lines;
    std::string line;
    const Catalogue& catalogue = *builtin_catalogue();
    for (std::size_t k = 0; k < catalogue.count; ++k) {
        const std::string item = std::string(catalogue.name(static_cast<MaterialID>(k))) +
                                 (k + 1 < catalogue.count ? "," : "");
        // The item's comma is already in its size. With indent 20 and width 80, a line of 50
        // characters takes an item of 9 (20+50+1+9 = 80) but not one of 10. The test for an empty
        // line lets an overlong name stand alone without a blank line before it.
        if (!line.empty() && indent + line.size() + 1 + item.size() > width) {
            lines += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + item;
    }
    // The loop stores a line only when the next item overflows it, so the last one is added here.
    return lines + line + "\n";
}

namespace {

constexpr unsigned long long last_column = tunables.largest_columns - 1;
constexpr unsigned long long last_row = tunables.largest_rows - 1;
constexpr unsigned long long smallest_brush = min_brush_size;
constexpr unsigned long long largest_brush = max_brush_size;

// What the numbers of a value are: a cell's two, a brush's size.
struct Bounds {
    unsigned long long low;
    unsigned long long high;
};
constexpr Bounds column{0, last_column};
constexpr Bounds row{0, last_row};
constexpr Bounds brush_size{smallest_brush, largest_brush};

// Comma-separated whole numbers from `text`'s position `start` to its end, each within its
// bounds: as many as `bounds` holds.
std::optional<std::vector<int>> parse_numbers(const std::string& text, std::size_t start,
                                              const std::vector<Bounds>& bounds) {
    std::vector<int> numbers;
    for (std::size_t k = 0; k < bounds.size(); ++k) {
        const std::size_t comma = text.find(',', start);
        const bool last = k + 1 == bounds.size();
        // A comma must follow every number but the last. For three bounds, "3,4" fails at the
        // second number, which lacks its comma, and "3,4,5,6" at the third, which has one.
        if (last != (comma == std::string::npos)) {
            return std::nullopt;
        }
        const std::string part = text.substr(start, last ? std::string::npos : comma - start);
        const std::optional<unsigned long long> value =
            parse_number(part, bounds[k].low, bounds[k].high);
        if (!value) {
            return std::nullopt;
        }
        numbers.push_back(static_cast<int>(*value));
        // After the last number comma is npos and this wraps to 0, which is harmless because the
        // loop ends there.
        start = comma + 1;
    }
    return numbers;
}

// The edit of `tool` over `cells` that "MATERIAL:" and the numbers after it name: the first two
// numbers are a cell, the next two another when `two_cells`, and the last the brush's size when
// `sized`.
std::optional<Edit> parse_material_edit(const std::string& text, Edit::Cells cells, bool two_cells,
                                        bool sized, const Catalogue& catalogue) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    // The order of the bounds is the order of the numbers in the text, and the indexes into n
    // below rely on it.
    std::vector<Bounds> bounds = {column, row};
    if (two_cells) {
        bounds.insert(bounds.end(), {column, row});
    }
    if (sized) {
        bounds.push_back(brush_size);
    }
    const std::optional<MaterialID> material = material_named(text.substr(0, colon), catalogue);
    const std::optional<std::vector<int>> numbers = parse_numbers(text, colon + 1, bounds);
    if (!material || !numbers) {
        return std::nullopt;
    }
    const std::vector<int>& n = *numbers;
    Edit edit = Edit::paint(*material, false);
    edit.cells = cells;
    edit.from = {n[0], n[1]};
    edit.to = two_cells ? sf::Vector2i(n[2], n[3]) : edit.from;
    if (sized) {
        // The size comes last whatever precedes it: n[2] after one cell, n[4] after two.
        edit.brush.size = n.back();
    }
    return edit;
}

// The brush of SIZE around the cell, "X,Y,SIZE" from `start` on, into `edit`.
std::optional<Edit> parse_brush_at(const std::string& text, std::size_t start, Edit edit) {
    const std::optional<std::vector<int>> numbers =
        parse_numbers(text, start, {column, row, brush_size});
    if (!numbers) {
        return std::nullopt;
    }
    edit.cells = Edit::Cells::Brush;
    // The numbers are column, row and size, in the order of the bounds above; a brush edit starts
    // and ends on the same cell.
    edit.from = edit.to = {(*numbers)[0], (*numbers)[1]};
    edit.brush.size = (*numbers)[2];
    return edit;
}

}  // namespace

std::optional<Edit> parse_paint(const std::string& text, const Catalogue& catalogue) {
    return parse_material_edit(text, Edit::Cells::Brush, false, true, catalogue);
}

std::optional<Edit> parse_line(const std::string& text, const Catalogue& catalogue) {
    return parse_material_edit(text, Edit::Cells::Line, true, true, catalogue);
}

std::optional<Edit> parse_rect(const std::string& text, const Catalogue& catalogue) {
    std::optional<Edit> edit =
        parse_material_edit(text, Edit::Cells::Rectangle, true, false, catalogue);
    if (edit) {
        // This form carries no size, so parse_material_edit left the brush's as Edit::paint made
        // it; it is fixed at one cell here.
        edit->brush.size = 1;
    }
    return edit;
}

std::optional<Edit> parse_fill(const std::string& text, const Catalogue& catalogue) {
    std::optional<Edit> edit =
        parse_material_edit(text, Edit::Cells::Fill, false, false, catalogue);
    if (edit) {
        edit->brush.size = 1;
    }
    return edit;
}

std::optional<Edit> parse_heat(const std::string& text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    const std::optional<float> degrees = parse_degrees(text.substr(0, colon));
    if (!degrees) {
        return std::nullopt;
    }
    // For "-40:10,12,3" the colon is at 3, so the cell and size are read from position 4.
    return parse_brush_at(text, colon + 1, Edit::heat(*degrees));
}

std::optional<Edit> parse_ignite(const std::string& text) {
    return parse_brush_at(text, 0, Edit::ignite());
}
