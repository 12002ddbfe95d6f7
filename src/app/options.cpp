/*
 * Turns the text of command-line options into fields of a CommandLine, and holds the table that
 * ties each option to its reader and its help. A reader gets the option's value and the shared
 * OptionsRead; it stores what it parsed and returns an empty string, or stores nothing and returns
 * the usage error to print. Readers have to run in the order the options were given, because
 * --brush and --replace set state that the edit readers after them copy, and a stamp notes how
 * many edits came before it. Limits in help and error texts are written as {name} and filled in by
 * fill_in_limits.
 */
#include "app/options.hpp"

#include "app/option_values.hpp"
#include "controls/controls.hpp"
#include "pace/pace.hpp"
#include "rules/rules.hpp"
#include "text/printable.hpp"
#include "tunables/tunables.hpp"

#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

namespace {

// 4294967295, the most that the 32-bit seed and step count can hold; --steps shares this bound
// with --seed.
constexpr std::uint32_t largest_seed = std::numeric_limits<std::uint32_t>::max();

// Without --seed the field stays unset, which starting_world tells apart from a seed of 0, so 0
// must be stored like any other number.
std::string read_seed(const OptionValue& value, OptionsRead& read) {
    const auto number = parse_number(value.text, 0, largest_seed);
    if (!number) {
        return value.wants(fill_in_limits("a whole number from 0 to {seed_max}"));
    }
    // The bounds given to parse_number are what keep this narrowing from losing digits; a larger
    // upper bound there would need a wider field here.
    read.command.seed = static_cast<std::uint32_t>(*number);
    return "";
}

// A count of 0 is accepted: run_steps then makes the edits and writes the world without stepping
// it.
std::string read_steps(const OptionValue& value, OptionsRead& read) {
    const auto number = parse_number(value.text, 0, largest_seed);
    if (!number) {
        return value.wants(fill_in_limits("a whole number from 0 to {seed_max}"));
    }
    read.command.steps = static_cast<std::uint32_t>(*number);
    return "";
}

// A flag takes no value, so there is nothing to refuse and the value goes unread.
std::string read_paused(const OptionValue&, OptionsRead& read) {
    read.command.paused = true;
    return "";
}

std::string read_play(const OptionValue&, OptionsRead& read) {
    read.command.play = true;
    return "";
}

// --help, --version and the operand, read apart: what the first two ask for is their row's mode.
std::string read_nothing(const OptionValue&, OptionsRead&) {
    return "";
}

// The field is an optional: left unset, starting_world keeps a loaded scene's rules or picks those
// of a new world, while a value set here overrides both.
std::string read_rules(const OptionValue& value, OptionsRead& read) {
    const std::optional<Rules> rules = rules_from_name(value.text);
    if (!rules) {
        return value.wants("classic or natural");
    }
    read.command.rules = *rules;
    return "";
}

std::string read_rate(const OptionValue& value, OptionsRead& read) {
    // The lower bound is the one-step-a-frame value and not Pace::slowest, so that a single range
    // admits both 0 and the real rates. That holds only while no value lies between the two.
    const auto rate = parse_number(value.text, Pace::one_step_a_frame, Pace::fastest);
    if (!rate) {
        return value.wants(
            fill_in_limits("0 (one step a frame) or {rate_min} to {rate_max} steps a second"));
    }
    read.command.rate = static_cast<int>(*rate);
    return "";
}

std::string read_size(const OptionValue& value, OptionsRead& read) {
    const auto size = parse_size(value.text);
    if (!size) {
        return value.wants(
            fill_in_limits("COLSxROWS with 1 to {columns} columns and 1 to {rows} rows"));
    }
    read.command.size = *size;
    return "";
}

// An empty name is answered with a plain sentence, since wants() would have only an empty pair of
// quotes to show. Whether the file can be written shows only when run_steps saves to it.
std::string read_out(const OptionValue& value, OptionsRead& read) {
    if (value.text.empty()) {
        return "--out wants a file name";
    }
    read.command.out = value.text;
    return "";
}

// Stores into the same scene field that run_info reads its path from; the run mode itself comes
// from the row in the table.
std::string read_info(const OptionValue& value, OptionsRead& read) {
    if (value.text.empty()) {
        return "--info wants a scene file";
    }
    read.command.scene = value.text;
    return "";
}

// An edit read from its value, made with the brush and replace of the --brush and --replace
// before it; or what its option wants.
std::string take_edit(const OptionValue& value, OptionsRead& read, std::optional<Edit> edit,
                      const char* wanted) {
    // The parsers hand over an empty optional for a value they refuse. Only then are the limits
    // filled into the wanted text, and the list of edits stays as it was.
    if (!edit) {
        return value.wants(fill_in_limits(wanted));
    }
    // The shape is copied now, so a later --brush leaves this edit alone: with --paint, --brush
    // round, --paint, the first edit is square and the second round.
    edit->brush.shape = read.brush;
    // Replacing belongs to painting only. An edit with another tool gets false here even after
    // --replace on.
    edit->replace = edit->tool == Edit::Tool::Paint && read.replace;
    // The position in this list is the order in which edits are made, and its length is what
    // read_stamp records.
    read.command.edits.push_back(*edit);
    return "";
}

// The catalogue pointer is dereferenced, so it must be set in read.command before an edit that
// names a material is read. The same holds for the line, rectangle and fill readers.
std::string read_paint(const OptionValue& value, OptionsRead& read) {
    return take_edit(value, read, parse_paint(value.text, *read.command.catalogue),
                     "MATERIAL:COL,ROW,SIZE with a material of {names}, a cell within {columns} "
                     "by {rows} and a size from {brush_min} to {brush_max}");
}

std::string read_line(const OptionValue& value, OptionsRead& read) {
    return take_edit(value, read, parse_line(value.text, *read.command.catalogue),
                     "MATERIAL:X0,Y0,X1,Y1,SIZE with a material of {names}, cells within "
                     "{columns} by {rows} and a size from {brush_min} to {brush_max}");
}

std::string read_rect(const OptionValue& value, OptionsRead& read) {
    return take_edit(value, read, parse_rect(value.text, *read.command.catalogue),
                     "MATERIAL:X0,Y0,X1,Y1 with a material of {names}, cells within {columns} by "
                     "{rows}");
}

std::string read_fill(const OptionValue& value, OptionsRead& read) {
    return take_edit(value, read, parse_fill(value.text, *read.command.catalogue),
                     "MATERIAL:X,Y with a material of {names} and a cell within {columns} by "
                     "{rows}");
}

// Heat names no material, so unlike the paint readers this one needs no catalogue; take_edit still
// gives the edit the current brush shape.
std::string read_heat(const OptionValue& value, OptionsRead& read) {
    return take_edit(value, read, parse_heat(value.text),
                     "DEGREES:X,Y,SIZE with degrees from -{span} to {span} in at most {decimals} "
                     "decimals, a cell within {columns} by {rows} and a size from {brush_min} to "
                     "{brush_max}");
}

std::string read_ignite(const OptionValue& value, OptionsRead& read) {
    return take_edit(value, read, parse_ignite(value.text),
                     "X,Y,SIZE with a cell within {columns} by {rows} and a size from {brush_min} "
                     "to {brush_max}");
}

// FILE:X,Y, split at the last colon so that a file's name may hold colons of its own.
std::string read_stamp(const OptionValue& value, OptionsRead& read) {
    // Built before the checks because three separate exits below give the same answer.
    const std::string wanted = fill_in_limits(
        "FILE:X,Y with a stamp's scene file and its top-left cell within {columns} by {rows}");
    // For "a:b.silt:3,4" the last colon is at 8, which leaves the file "a:b.silt" and the cell
    // "3,4". A colon at 0 would mean an empty file name and is refused like a missing one.
    const std::size_t colon = value.text.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        return value.wants(wanted);
    }
    const std::string cell = value.text.substr(colon + 1);
    // Split at the first comma; anything after it, a second comma included, goes to parse_number
    // as the row.
    const std::size_t comma = cell.find(',');
    if (comma == std::string::npos) {
        return value.wants(wanted);
    }
    // Cells count from 0, so the last column is one less than the number of columns. This bounds
    // the cell by the largest world possible; whether the stamp fits the actual world is checked
    // in load_stamps, once that world's size is known.
    const auto x = parse_number(cell.substr(0, comma), 0, tunables.largest_columns - 1);
    const auto y = parse_number(cell.substr(comma + 1), 0, tunables.largest_rows - 1);
    if (!x || !y) {
        return value.wants(wanted);
    }
    // The number of edits read so far marks the stamp's place among them: for --paint, --stamp,
    // --paint it is 1, so apply_edits_and_stamps places the stamp after the first edit and before
    // the second.
    read.command.stamps.push_back({value.text.substr(0, colon),
                                   {static_cast<int>(*x), static_cast<int>(*y)},
                                   read.command.edits.size()});
    return "";
}

// Only the name is noted, in the order given; the file is not opened here and the catalogue the
// edit readers use is not changed by this call.
std::string read_materials(const OptionValue& value, OptionsRead& read) {
    if (value.text.empty()) {
        return "--materials wants a file name";
    }
    read.command.material_files.push_back(value.text);
    return "";
}

// Changes the shape for edits still to be read, not for those already in the list.
std::string read_brush(const OptionValue& value, OptionsRead& read) {
    const std::optional<BrushShape> shape = brush_shape_from_name(value.text);
    if (!shape) {
        return value.wants("round or square");
    }
    read.brush = *shape;
    return "";
}

std::string read_replace(const OptionValue& value, OptionsRead& read) {
    // Just these two spellings pass, which lets the assignment below treat whatever is not "on" as
    // off.
    if (value.text != "on" && value.text != "off") {
        return value.wants("on or off");
    }
    read.replace = value.text == "on";
    return "";
}

// The two bits together, 1 | 2 = 3, for options that make sense wherever a world is started; the
// bit for --info is left out.
constexpr std::uint8_t window_or_steps = InWindow | InSteps;

}  // namespace

// The result is never empty, so a reader can return it directly as its error. For --brush with the
// value oval it gives "--brush wants round or square, not 'oval'".
std::string OptionValue::wants(const std::string& what) const {
    return std::string(option) + " wants " + what + ", not '" + printable(text) + "'";
}

// clang-format off
const std::vector<OptionRow>& option_rows() {
    // Built on the first call and kept until the program ends, so references to it and the indices
    // from option_index stay good. Each row gives, in order, the long name, short name, value
    // name, reader, help, run mode, allowed runs and whether it repeats. An option that reads an
    // edit, or changes how later ones are made, needs true at the end, since it may come several
    // times.
    static const std::vector<OptionRow> rows = {
        {"play", 0, nullptr, read_play,
         "the player's program: new worlds under natural rules, {player_rate}\n"
         "steps a second",
         RunMode::Window, InWindow, false},
        {"rules", 0, "RULES", read_rules,
         "classic (as always) or natural (liquids level, heat\n"
         "leaves, steam rains) for a new world; with a SCENE, its\n"
         "rules change to these",
         RunMode::Window, window_or_steps, false},
        {"materials", 0, "FILE", read_materials,
         "also the materials of FILE (docs/materials.md)",
         RunMode::Window, Anywhere, true},
        {"rate", 0, "N", read_rate,
         "in the window, N steps a second ({rate_min} to {rate_max}) whatever the\n"
         "frame rate, or 0: one step a frame, as without --play",
         RunMode::Window, InWindow, false},
        {nullptr, 0, "SCENE", read_nothing,
         "a scene file (.silt) to open; if it does not exist yet, the\n"
         "world starts empty and Ctrl+S saves it there",
         RunMode::Window, window_or_steps, false},
        {"seed", 0, "N", read_seed,
         "seed the random engine with N (0 to {seed_max}) so that a\n"
         "run can be repeated; with a SCENE, after loading it",
         RunMode::Window, window_or_steps, false},
        {"paused", 0, nullptr, read_paused,
         "start paused",
         RunMode::Window, InWindow, false},
        {"size", 0, "COLSxROWS", read_size,
         "the size of a new world, 1 to {columns} columns by 1 to {rows} rows",
         RunMode::Window, window_or_steps, false},
        {"steps", 0, "N", read_steps,
         "run without a window: load SCENE or start a new world,\n"
         "apply every --paint and tool below in the order given\n"
         "(a cell outside the world is refused), run N steps and\n"
         "write the world to --out FILE, or back to SCENE",
         RunMode::Steps, InSteps, false},
        {"paint", 0, "MATERIAL:COL,ROW,SIZE", read_paint,
         "what the brush of SIZE ({brush_min} to {brush_max}) does with the pointer on\n"
         "cell (COL, ROW); MATERIAL is one of\n"
         "{materials}",
         RunMode::Window, InSteps, true},
        {"brush", 0, "SHAPE", read_brush,
         "round or square: the brush's shape for every later --paint,\n"
         "--line, --heat and --ignite (square until set)",
         RunMode::Window, InSteps, true},
        {"replace", 0, "on|off", read_replace,
         "whether the later edits paint over what is there or only\n"
         "into empty cells (off until set)",
         RunMode::Window, InSteps, true},
        {"line", 0, "MATERIAL:X0,Y0,X1,Y1,SIZE", read_line,
         "a straight line of the brush of SIZE from cell (X0, Y0)\n"
         "to cell (X1, Y1)",
         RunMode::Window, InSteps, true},
        {"rect", 0, "MATERIAL:X0,Y0,X1,Y1", read_rect,
         "the filled rectangle with corners (X0, Y0) and (X1, Y1)",
         RunMode::Window, InSteps, true},
        {"fill", 0, "MATERIAL:X,Y", read_fill,
         "the region of cells holding what cell (X, Y) holds, joined\n"
         "by their sides; without --replace on, only a region of air",
         RunMode::Window, InSteps, true},
        {"heat", 0, "DEGREES:X,Y,SIZE", read_heat,
         "adds DEGREES (negative: cools; at most {decimals} decimals) to what\n"
         "lies under the brush, once, within {coldest} to {hottest} degrees",
         RunMode::Window, InSteps, true},
        {"ignite", 0, "X,Y,SIZE", read_ignite,
         "sets alight what burns under the brush",
         RunMode::Window, InSteps, true},
        {"stamp", 0, "FILE:X,Y", read_stamp,
         "places the stamp (a scene file, as the window keeps its\n"
         "stamps) with its top-left cell on (X, Y): its cells that are\n"
         "not air replace what is there; one that does not wholly fit\n"
         "in the world is refused",
         RunMode::Window, InSteps, true},
        {"out", 0, "FILE", read_out,
         "the file --steps writes the world to",
         RunMode::Window, InSteps, false},
        {"info", 0, "SCENE", read_info,
         "print the scene's size, its step count, its rules, a natural\n"
         "world's seed and the number of cells of each material",
         RunMode::Info, InInfo, false},
        {"help", 0, nullptr, read_nothing,
         "print this help",
         RunMode::Help, Anywhere, false},
        {"version", 0, nullptr, read_nothing,
         "print the version",
         RunMode::Version, Anywhere, false},
    };
    return rows;
}
// clang-format on

std::size_t option_index(const std::string& name) {
    const std::vector<OptionRow>& rows = option_rows();
    for (std::size_t k = 0; k < rows.size(); ++k) {
        // The operand's row has no name, and comparing a std::string with a null pointer is
        // undefined, so the null test must come first.
        if (rows[k].name != nullptr && name == rows[k].name) {
            return k;
        }
    }
    // One past the last row stands for "no such option"; a caller has to compare with the table's
    // size before using the result as an index.
    return rows.size();
}

// Copies the text from left to right, swapping each known {name} for its value. A name not in the
// list below, such as {materials} in the help of --paint, comes through with its braces, so it can
// still be replaced by someone else.
std::string fill_in_limits(const std::string& text) {
    // std::to_string on a float would print six decimals, as in "20.000000"; the cast drops the
    // fraction, rounding towards zero.
    const auto whole = [](float value) { return std::to_string(static_cast<int>(value)); };
    // Made anew on each call, so a text carries the limits and material names as they are at that
    // moment. A new placeholder in a help or error text needs its entry here.
    const std::pair<const char*, std::string> limits[] = {
        {"columns", std::to_string(tunables.largest_columns)},
        {"rows", std::to_string(tunables.largest_rows)},
        {"default_columns", std::to_string(tunables.default_columns)},
        {"default_rows", std::to_string(tunables.default_rows)},
        {"brush_min", std::to_string(min_brush_size)},
        {"brush_max", std::to_string(max_brush_size)},
        {"rate_min", std::to_string(Pace::slowest)},
        {"rate_max", std::to_string(Pace::fastest)},
        {"player_rate", std::to_string(Pace::player_rate)},
        {"seed_max", std::to_string(largest_seed)},
        {"coldest", whole(tunables.coldest)},
        {"hottest", whole(tunables.hottest)},
        {"span", std::to_string(degree_span())},
        {"decimals", std::to_string(degree_decimals)},
        {"names", all_material_names()},
    };
    std::string filled;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find('{', at);
        // The search starts at the opening brace so that a stray '}' before it is not taken for
        // its partner. With no opening brace the start does not matter, as the loop ends just
        // below.
        const std::size_t close = text.find('}', open == std::string::npos ? at : open);
        if (open == std::string::npos || close == std::string::npos) {
            break;
        }
        filled += text.substr(at, open - at);
        const std::string name = text.substr(open + 1, close - open - 1);
        // Starts as the whole placeholder, braces included, which is what remains when no limit
        // has that name.
        std::string value = text.substr(open, close - open + 1);
        for (const auto& [limit, given] : limits) {
            if (name == limit) {
                value = given;
            }
        }
        filled += value;
        // Goes on after the closing brace in the source text, so a value that held braces itself
        // would not be expanded again.
        at = close + 1;
    }
    // Adds what follows the last placeholder. In "1 to {rows} rows" the braces are at 5 and 10, so
    // "1 to " and the value are already copied and " rows" is taken from 11. If the text ended
    // with a placeholder, this adds an empty string.
    return filled + text.substr(at);
}
