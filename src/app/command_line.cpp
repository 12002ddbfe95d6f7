#include "app/command_line.hpp"
#include "tunables/tunables.hpp"

#include "controls/controls.hpp"
#include "text/printable.hpp"

#include <getopt.h>

#include <array>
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
    for (std::size_t k = 0; k < registered_materials; ++k) {
        const std::string item = std::string(material_name(static_cast<MaterialID>(k))) +
                                 (k + 1 < registered_materials ? "," : "");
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
    for (std::size_t k = 0; k < registered_materials; ++k) {
        names += names.empty() ? "" : " ";
        names += material_name(static_cast<MaterialID>(k));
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

// "MATERIAL:COL,ROW,SIZE".
std::optional<PaintStroke> parse_paint(const std::string& text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    const std::optional<MaterialID> material = material_from_name(text.substr(0, colon));
    if (!material) {
        return std::nullopt;
    }
    std::array<unsigned long long, 3> numbers{};
    const std::array<unsigned long long, 3> highs = {tunables.largest_columns - 1,
                                                     tunables.largest_rows - 1, max_brush_size};
    const std::array<unsigned long long, 3> lows = {0, 0, min_brush_size};
    std::size_t start = colon + 1;
    for (std::size_t k = 0; k < numbers.size(); ++k) {
        const std::size_t comma = text.find(',', start);
        const bool last = k + 1 == numbers.size();
        if (last != (comma == std::string::npos)) {
            return std::nullopt;
        }
        const std::string part = text.substr(start, last ? std::string::npos : comma - start);
        const std::optional<unsigned long long> value = parse_number(part, lows[k], highs[k]);
        if (!value) {
            return std::nullopt;
        }
        numbers[k] = *value;
        start = comma + 1;
    }
    return PaintStroke{*material,
                       {static_cast<int>(numbers[0]), static_cast<int>(numbers[1])},
                       static_cast<int>(numbers[2])};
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
    Rate
};

}  // namespace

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
           "                    apply every --paint in order, run N steps and write the\n"
           "                    world to --out FILE, or back to SCENE\n"
           "  --paint MATERIAL:COL,ROW,SIZE\n"
           "                    what the brush of SIZE (1 to 50) does with the pointer on\n"
           "                    cell (COL, ROW); MATERIAL is one of\n" +
           material_list_lines() +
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
            return usage_error("--paint works only with --steps");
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
