#include "app/command_line.hpp"
#include "catalogue/catalogue.hpp"
#include "tunables/tunables.hpp"

#include "controls/controls.hpp"
#include "text/printable.hpp"

#include <getopt.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <system_error>

#ifndef SILTBOX_VERSION
#error "SILTBOX_VERSION comes from the build"
#endif

namespace {

// Every material's name, comma after comma, in lines of the help's option descriptions.
std::string material_list_lines() {
    const std::string indent(20, ' ');
    constexpr std::size_t width = 80;
    std::string lines;
    std::string line = indent;
    for (std::size_t k = 0; k < builtin_catalogue()->count; ++k) {
        const std::string item =
            std::string(builtin_catalogue()->name(static_cast<MaterialID>(k))) +
            (k + 1 < builtin_catalogue()->count ? "," : "");
        if (line.size() > indent.size() && line.size() + 1 + item.size() > width) {
            lines += line + "\n";
            line = indent;
        }
        line += (line.size() > indent.size() ? " " : "") + item;
    }
    return lines + line + "\n";
}

// Every material's name, one after another with a space between.
std::string all_material_names() {
    std::string names;
    for (std::size_t k = 0; k < builtin_catalogue()->count; ++k) {
        names += names.empty() ? "" : " ";
        names += builtin_catalogue()->name(static_cast<MaterialID>(k));
    }
    return names;
}

// A whole decimal number within [low, high]: digits only, no sign, no spaces, no other base.
std::optional<unsigned long long> parse_number(const std::string& text, unsigned long long low,
                                               unsigned long long high) {
    if (text.empty() || text.size() > 20) {
        return std::nullopt;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    if (errno == ERANGE || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// Comma-separated whole numbers from `text`'s position `start` to its end, each within its
// bounds: as many as `lows` holds.
std::optional<std::vector<int>> parse_numbers(const std::string& text, std::size_t start,
                                              const std::vector<unsigned long long>& lows,
                                              const std::vector<unsigned long long>& highs) {
    std::vector<int> numbers;
    for (std::size_t k = 0; k < lows.size(); ++k) {
        const std::size_t comma = text.find(',', start);
        const bool last = k + 1 == lows.size();
        if (last != (comma == std::string::npos)) {
            return std::nullopt;
        }
        const std::string part = text.substr(start, last ? std::string::npos : comma - start);
        const std::optional<unsigned long long> value = parse_number(part, lows[k], highs[k]);
        if (!value) {
            return std::nullopt;
        }
        numbers.push_back(static_cast<int>(*value));
        start = comma + 1;
    }
    return numbers;
}

constexpr unsigned long long last_column = tunables.largest_columns - 1;
constexpr unsigned long long last_row = tunables.largest_rows - 1;

// The material before the colon, and the numbers after it.
struct MaterialNumbers {
    MaterialID material;
    std::vector<int> numbers;
};
std::optional<MaterialNumbers> parse_material_numbers(
    const std::string& text, const std::vector<unsigned long long>& lows,
    const std::vector<unsigned long long>& highs) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    const std::optional<MaterialID> material = builtin_catalogue()->find(text.substr(0, colon));
    std::optional<std::vector<int>> numbers = parse_numbers(text, colon + 1, lows, highs);
    if (!material || !numbers) {
        return std::nullopt;
    }
    return MaterialNumbers{*material, std::move(*numbers)};
}

// "MATERIAL:COL,ROW,SIZE".
std::optional<PaintStroke> parse_paint(const std::string& text) {
    const std::optional<MaterialNumbers> parsed = parse_material_numbers(
        text, {0, 0, min_brush_size}, {last_column, last_row, max_brush_size});
    if (!parsed) {
        return std::nullopt;
    }
    const std::vector<int>& numbers = parsed->numbers;
    return PaintStroke{parsed->material, {numbers[0], numbers[1]}, numbers[2]};
}

// "MATERIAL:X0,Y0,X1,Y1,SIZE" or, for a rectangle, "MATERIAL:X0,Y0,X1,Y1".
std::optional<PaintStroke> parse_two_cells(const std::string& text, PaintStroke::Kind kind) {
    const bool line = kind == PaintStroke::Kind::Line;
    std::vector<unsigned long long> lows = {0, 0, 0, 0};
    std::vector<unsigned long long> highs = {last_column, last_row, last_column, last_row};
    if (line) {
        lows.push_back(min_brush_size);
        highs.push_back(max_brush_size);
    }
    const std::optional<MaterialNumbers> parsed = parse_material_numbers(text, lows, highs);
    if (!parsed) {
        return std::nullopt;
    }
    const std::vector<int>& numbers = parsed->numbers;
    PaintStroke stroke;
    stroke.kind = kind;
    stroke.material = parsed->material;
    stroke.cell = {numbers[0], numbers[1]};
    stroke.to = {numbers[2], numbers[3]};
    stroke.size = line ? numbers[4] : 1;
    return stroke;
}

// "MATERIAL:X,Y".
std::optional<PaintStroke> parse_fill(const std::string& text) {
    const std::optional<MaterialNumbers> parsed =
        parse_material_numbers(text, {0, 0}, {last_column, last_row});
    if (!parsed) {
        return std::nullopt;
    }
    PaintStroke stroke;
    stroke.kind = PaintStroke::Kind::Fill;
    stroke.material = parsed->material;
    stroke.cell = {parsed->numbers[0], parsed->numbers[1]};
    return stroke;
}

// A cell and a brush size, "X,Y,SIZE", from `start` on.
std::optional<PaintStroke> parse_brush_at(const std::string& text, std::size_t start,
                                          PaintStroke::Kind kind) {
    const std::optional<std::vector<int>> numbers =
        parse_numbers(text, start, {0, 0, min_brush_size}, {last_column, last_row, max_brush_size});
    if (!numbers) {
        return std::nullopt;
    }
    PaintStroke stroke;
    stroke.kind = kind;
    stroke.cell = {(*numbers)[0], (*numbers)[1]};
    stroke.size = (*numbers)[2];
    return stroke;
}

// Degrees, as "-40", "150" or "2.5": an optional minus, digits, and a fraction of digits, within
// the span of temperatures a particle may have.
std::optional<float> parse_degrees(const std::string& text) {
    std::size_t k = text.empty() || text[0] != '-' ? 0 : 1;
    const std::size_t digits_from = k;
    while (k < text.size() && text[k] >= '0' && text[k] <= '9') {
        ++k;
    }
    if (k == digits_from || k - digits_from > 5) {
        return std::nullopt;
    }
    if (k < text.size() && text[k] == '.') {
        const std::size_t fraction_from = ++k;
        while (k < text.size() && text[k] >= '0' && text[k] <= '9') {
            ++k;
        }
        if (k == fraction_from || k - fraction_from > 3) {
            return std::nullopt;
        }
    }
    if (k != text.size()) {
        return std::nullopt;
    }
    const float degrees = std::strtof(text.c_str(), nullptr);
    const float span = tunables.hottest - tunables.coldest;
    if (degrees < -span || degrees > span) {
        return std::nullopt;
    }
    return degrees;
}

// "DEGREES:X,Y,SIZE".
std::optional<PaintStroke> parse_heat(const std::string& text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    const std::optional<float> degrees = parse_degrees(text.substr(0, colon));
    std::optional<PaintStroke> stroke = parse_brush_at(text, colon + 1, PaintStroke::Kind::Heat);
    if (!degrees || !stroke) {
        return std::nullopt;
    }
    stroke->degrees = *degrees;
    return stroke;
}

// "COLSxROWS".
std::optional<sf::Vector2i> parse_size(const std::string& text) {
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

ParsedCommandLine usage_error(std::string reason) {
    ParsedCommandLine parsed;
    parsed.usage_error = std::move(reason);
    return parsed;
}

enum Option {
    Seed = 1000,
    Paused,
    Steps,
    Paint,
    Out,
    Info,
    Help,
    Version,
    Size,
    Play,
    RulesSet,
    Line,
    Rect,
    Fill,
    Heat,
    Ignite,
    BrushSet,
    ReplaceSet,
    Rate,
};

// What the tool options want, after "--NAME wants ".
const char* const cells_within = "cells within 576 by 288";

}  // namespace

const char* edit_option(PaintStroke::Kind kind) {
    switch (kind) {
        case PaintStroke::Kind::Paint:
            return "--paint";
        case PaintStroke::Kind::Line:
            return "--line";
        case PaintStroke::Kind::Rect:
            return "--rect";
        case PaintStroke::Kind::Fill:
            return "--fill";
        case PaintStroke::Kind::Heat:
            return "--heat";
        case PaintStroke::Kind::Ignite:
            return "--ignite";
        case PaintStroke::Kind::Brush:
            return "--brush";
        case PaintStroke::Kind::Replace:
            return "--replace";
    }
    return "";
}

const char* synopsis() {
    return "usage: siltbox [--play] [--rules RULES] [--rate N] [--seed N] [--paused]"
           " [--size COLSxROWS] [SCENE]\n"
           "       siltbox --steps N [--rules RULES] [--seed N] [--size COLSxROWS]"
           " [--paint MATERIAL:COL,ROW,SIZE]... [--out FILE] [SCENE]\n"
           "       siltbox --info SCENE\n"
           "       siltbox --help | --version\n";
}

std::string help_text() {
    return std::string(synopsis()) +
           "\n"
           "A falling-sand toy: paint sand, rock, water, lava, ice and more into a grid and\n"
           "watch them fall, pile, flow, exchange heat and change phase. With no arguments\n"
           "it opens the window on a new 64 by 32 world, one step a frame, as it always\n"
           "has; --play starts the player's program, which the desktop's menu starts: new\n"
           "worlds under natural rules, 60 steps a second. H in the window shows the keys.\n"
           "\n"
           "Options:\n"
           "  --play            the player's program: new worlds under natural rules, 60\n"
           "                    steps a second\n"
           "  --rules RULES     classic (as always) or natural (liquids level, heat\n"
           "                    leaves, steam rains) for a new world; with a SCENE, its\n"
           "                    rules change to these\n"
           "  --rate N          in the window, N steps a second (1 to 960) whatever the\n"
           "                    frame rate, or 0: one step a frame, as without --play\n"
           "  SCENE             a scene file (.silt) to open; if it does not exist yet, the\n"
           "                    world starts empty and Ctrl+S saves it there\n"
           "  --seed N          seed the random engine with N (0 to 4294967295) so that a\n"
           "                    run can be repeated; with a SCENE, after loading it\n"
           "  --paused          start paused\n"
           "  --size COLSxROWS  the size of a new world, 1 to 576 columns by 1 to 288 rows\n"
           "  --steps N         run without a window: load SCENE or start a new world,\n"
           "                    apply every --paint and tool below in the order given\n"
           "                    (a cell outside the world is refused), run N steps and\n"
           "                    write the world to --out FILE, or back to SCENE\n"
           "  --paint MATERIAL:COL,ROW,SIZE\n"
           "                    what the brush of SIZE (1 to 50) does with the pointer on\n"
           "                    cell (COL, ROW); MATERIAL is one of\n" +
           material_list_lines() +
           "  --brush SHAPE     round or square: the brush's shape for every later --paint,\n"
           "                    --line, --heat and --ignite (square until set)\n"
           "  --replace on|off  whether the later edits paint over what is there or only\n"
           "                    into empty cells (off until set)\n"
           "  --line MATERIAL:X0,Y0,X1,Y1,SIZE\n"
           "                    a straight line of the brush of SIZE from cell (X0, Y0)\n"
           "                    to cell (X1, Y1)\n"
           "  --rect MATERIAL:X0,Y0,X1,Y1\n"
           "                    the filled rectangle with corners (X0, Y0) and (X1, Y1)\n"
           "  --fill MATERIAL:X,Y\n"
           "                    the region of cells holding what cell (X, Y) holds, joined\n"
           "                    by their sides; without --replace on, only a region of air\n"
           "  --heat DEGREES:X,Y,SIZE\n"
           "                    adds DEGREES (negative: cools) to what lies under the brush,\n"
           "                    once, within -273 to 5000 degrees\n"
           "  --ignite X,Y,SIZE\n"
           "                    sets alight what burns under the brush\n"
           "  --out FILE        the file --steps writes the world to\n"
           "  --info SCENE      print the scene's size, its step count and the number of\n"
           "                    cells of each material\n"
           "  --help            print this help\n"
           "  --version         print the version\n"
           "\n"
           "Exit status:\n"
           "  0 on success; 1 when the run fails (the font, a scene that cannot be opened,\n"
           "  a save that fails); 2 on a usage error.\n";
}

std::string version_line() {
    return std::string("siltbox ") + SILTBOX_VERSION;
}

namespace {

// What the options said, before they are weighed against each other and the operands.
struct OptionsRead {
    CommandLine command;
    bool help = false;
    bool version = false;
    bool steps_given = false;
    bool info_given = false;
    bool rate_given = false;
};

// Takes one option and its value into `read`: the usage error it makes, or nothing.
std::string take_option(int code, const std::string& name, const std::string& value,
                        OptionsRead& read) {
    CommandLine& command = read.command;
    // What the messages below repeat of the value, safe for the terminal.
    const std::string shown = printable(value);
    switch (code) {
        case Seed:
        case Steps: {
            const auto number = parse_number(value, 0, std::numeric_limits<std::uint32_t>::max());
            if (!number) {
                return "--" + name + " wants a whole number from 0 to 4294967295, not '" + shown +
                       "'";
            }
            if (code == Seed) {
                command.seed = static_cast<std::uint32_t>(*number);
            } else {
                command.steps = static_cast<std::uint32_t>(*number);
                read.steps_given = true;
            }
            return "";
        }
        case Paused:
            command.paused = true;
            return "";
        case Paint: {
            const auto stroke = parse_paint(value);
            if (!stroke) {
                return "--paint wants MATERIAL:COL,ROW,SIZE with a material of " +
                       all_material_names() + ", a cell within 576 by 288 and a size from " +
                       std::to_string(min_brush_size) + " to " + std::to_string(max_brush_size) +
                       ", not '" + shown + "'";
            }
            command.paints.push_back(*stroke);
            return "";
        }
        case Line:
        case Rect: {
            const bool line = code == Line;
            const auto stroke =
                parse_two_cells(value, line ? PaintStroke::Kind::Line : PaintStroke::Kind::Rect);
            if (!stroke) {
                return std::string(line ? "--line wants MATERIAL:X0,Y0,X1,Y1,SIZE"
                                        : "--rect wants MATERIAL:X0,Y0,X1,Y1") +
                       " with a material of " + all_material_names() + ", " + cells_within +
                       (line ? " and a size from " + std::to_string(min_brush_size) + " to " +
                                   std::to_string(max_brush_size)
                             : std::string()) +
                       ", not '" + shown + "'";
            }
            command.paints.push_back(*stroke);
            return "";
        }
        case Fill: {
            const auto stroke = parse_fill(value);
            if (!stroke) {
                return "--fill wants MATERIAL:X,Y with a material of " + all_material_names() +
                       " and a cell within 576 by 288, not '" + shown + "'";
            }
            command.paints.push_back(*stroke);
            return "";
        }
        case Heat: {
            const auto stroke = parse_heat(value);
            if (!stroke) {
                return "--heat wants DEGREES:X,Y,SIZE with degrees from -5273 to 5273, a cell "
                       "within 576 by 288 and a size from " +
                       std::to_string(min_brush_size) + " to " + std::to_string(max_brush_size) +
                       ", not '" + shown + "'";
            }
            command.paints.push_back(*stroke);
            return "";
        }
        case Ignite: {
            const auto stroke = parse_brush_at(value, 0, PaintStroke::Kind::Ignite);
            if (!stroke) {
                return "--ignite wants X,Y,SIZE with a cell within 576 by 288 and a size from " +
                       std::to_string(min_brush_size) + " to " + std::to_string(max_brush_size) +
                       ", not '" + shown + "'";
            }
            command.paints.push_back(*stroke);
            return "";
        }
        case BrushSet: {
            const std::optional<BrushShape> shape = brush_shape_from_name(value);
            if (!shape) {
                return "--brush wants round or square, not '" + shown + "'";
            }
            PaintStroke stroke;
            stroke.kind = PaintStroke::Kind::Brush;
            stroke.shape = *shape;
            command.paints.push_back(stroke);
            return "";
        }
        case ReplaceSet: {
            if (value != "on" && value != "off") {
                return "--replace wants on or off, not '" + shown + "'";
            }
            PaintStroke stroke;
            stroke.kind = PaintStroke::Kind::Replace;
            stroke.replace = value == "on";
            command.paints.push_back(stroke);
            return "";
        }
        case Out:
            if (value.empty()) {
                return "--out wants a file name";
            }
            command.out = value;
            return "";
        case Info:
            if (value.empty()) {
                return "--info wants a scene file";
            }
            command.scene = value;
            read.info_given = true;
            return "";
        case Play:
            command.play = true;
            return "";
        case RulesSet: {
            const std::optional<Rules> rules = rules_from_name(value);
            if (!rules) {
                return "--rules wants classic or natural, not '" + shown + "'";
            }
            command.rules = *rules;
            return "";
        }
        case Rate: {
            const auto rate = parse_number(value, Pace::one_step_a_frame, Pace::fastest);
            if (!rate) {
                return "--rate wants 0 (one step a frame) or 1 to " +
                       std::to_string(Pace::fastest) + " steps a second, not '" + shown + "'";
            }
            command.rate = static_cast<int>(*rate);
            read.rate_given = true;
            return "";
        }
        case Help:
            read.help = true;
            return "";
        case Version:
            read.version = true;
            return "";
        case Size: {
            const auto size = parse_size(value);
            if (!size) {
                return "--size wants COLSxROWS with 1 to 576 columns and 1 to 288 rows, not '" +
                       shown + "'";
            }
            command.size = *size;
            return "";
        }
        default:
            return "";
    }
}

// The run that the options and operands ask for together, or the usage error of a combination
// that makes no sense.
ParsedCommandLine settle(OptionsRead read, const std::vector<std::string>& operands) {
    CommandLine& command = read.command;
    // Asked for help or the version, the program gives it whatever else is there.
    if (read.help) {
        command.mode = RunMode::Help;
        return {command, ""};
    }
    if (read.version) {
        command.mode = RunMode::Version;
        return {command, ""};
    }
    if (operands.size() > 1) {
        return usage_error("one scene at most, not " + std::to_string(operands.size()));
    }
    if (read.info_given) {
        if (!operands.empty() || read.steps_given || command.seed || command.paused ||
            !command.paints.empty() || command.out || command.size || command.play ||
            command.rules || read.rate_given) {
            return usage_error("--info takes a scene and nothing else");
        }
        command.mode = RunMode::Info;
        return {command, ""};
    }
    if (!operands.empty()) {
        if (operands[0].empty()) {
            return usage_error("the scene's name is empty");
        }
        command.scene = operands[0];
    }
    if (read.steps_given) {
        if (command.paused) {
            return usage_error("--paused is for the window, not for --steps");
        }
        if (command.play) {
            return usage_error("--play is for the window, not for --steps");
        }
        if (read.rate_given) {
            return usage_error("--rate is for the window, not for --steps");
        }
        if (!command.out && !command.scene) {
            return usage_error("--steps needs --out FILE or a SCENE to write to");
        }
        command.mode = RunMode::Steps;
    } else {
        if (!command.paints.empty()) {
            return usage_error(std::string(edit_option(command.paints.front().kind)) +
                               " works only with --steps");
        }
        if (command.out) {
            return usage_error("--out works only with --steps");
        }
    }
    if (command.play && !read.rate_given) {
        command.rate = Pace::player_rate;
    }
    if (command.size && command.scene) {
        std::error_code error;
        if (std::filesystem::exists(*command.scene, error)) {
            return usage_error("--size is for a new world, and " + printable(*command.scene) +
                               " has its own size");
        }
    }
    return {command, ""};
}

}  // namespace

ParsedCommandLine parse_command_line(int argc, const char* const* argv) {
    static const option long_options[] = {
        {"seed", required_argument, nullptr, Seed},
        {"paused", no_argument, nullptr, Paused},
        {"steps", required_argument, nullptr, Steps},
        {"paint", required_argument, nullptr, Paint},
        {"out", required_argument, nullptr, Out},
        {"info", required_argument, nullptr, Info},
        {"help", no_argument, nullptr, Help},
        {"version", no_argument, nullptr, Version},
        {"size", required_argument, nullptr, Size},
        {"play", no_argument, nullptr, Play},
        {"rules", required_argument, nullptr, RulesSet},
        {"line", required_argument, nullptr, Line},
        {"rect", required_argument, nullptr, Rect},
        {"fill", required_argument, nullptr, Fill},
        {"heat", required_argument, nullptr, Heat},
        {"ignite", required_argument, nullptr, Ignite},
        {"brush", required_argument, nullptr, BrushSet},
        {"replace", required_argument, nullptr, ReplaceSet},
        {"rate", required_argument, nullptr, Rate},
        {nullptr, 0, nullptr, 0},
    };

    // getopt_long may reorder its array, so it gets a copy; the strings themselves stay as they
    // are. Resetting optind to 0 makes it start afresh on every call.
    std::vector<char*> arguments;
    for (int k = 0; k < argc; ++k) {
        arguments.push_back(const_cast<char*>(argv[k]));
    }
    arguments.push_back(nullptr);
    optind = 0;
    opterr = 0;

    OptionsRead read;
    for (;;) {
        int index = -1;
        const int code = getopt_long(argc, arguments.data(), ":", long_options, &index);
        if (code == -1) {
            break;
        }
        if (code == ':') {
            return usage_error(std::string("option ") + printable(argv[optind - 1]) +
                               " needs a value");
        }
        if (code == '?' || index < 0) {
            return usage_error(std::string("unknown option ") + printable(argv[optind - 1]));
        }
        const std::string error =
            take_option(code, long_options[index].name, optarg != nullptr ? optarg : "", read);
        if (!error.empty()) {
            return usage_error(error);
        }
    }
    return settle(read,
                  std::vector<std::string>(arguments.begin() + optind, arguments.begin() + argc));
}
