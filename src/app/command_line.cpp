#include "app/command_line.hpp"

#include "app/option_values.hpp"
#include "app/options.hpp"
#include "files/user_data.hpp"
#include "text/printable.hpp"

#include <getopt.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#ifndef SILTBOX_VERSION
#error "SILTBOX_VERSION comes from the build"
#endif

namespace {

// The help's layout: an option's lines start at help_column, and lines end by help_width.
constexpr std::size_t help_column = 20;
constexpr std::size_t help_width = 80;
// The synopsis's lines end by synopsis_width, a form going on under its first option.
constexpr std::size_t synopsis_width = 100;
constexpr const char* program = "siltbox";

// getopt_long's code for a row without a short name: past every character.
constexpr int long_code = 1000;

// "--steps N", "--paused", "SCENE".
std::string option_word(const OptionRow& row) {
    if (row.name == nullptr) {
        return row.argument;
    }
    std::string word = std::string("--") + row.name;
    return row.argument != nullptr ? word + " " + row.argument : word;
}

std::uint8_t use_of(RunMode mode) {
    switch (mode) {
        case RunMode::Steps:
            return InSteps;
        case RunMode::Info:
            return InInfo;
        default:
            return InWindow;
    }
}

// One form of the synopsis: the options that ask for `mode`, then in brackets every other one it
// takes, then its operands.
std::vector<std::string> synopsis_words(RunMode mode) {
    std::vector<std::string> words = {program};
    const std::vector<OptionRow>& rows = option_rows();
    for (const OptionRow& row : rows) {
        if (row.name != nullptr && row.mode == mode && mode != RunMode::Window) {
            words.push_back(option_word(row));
        }
    }
    for (const bool operands : {false, true}) {
        for (const OptionRow& row : rows) {
            if ((row.name == nullptr) == operands && row.mode == RunMode::Window &&
                (row.use & use_of(mode)) != 0) {
                words.push_back("[" + option_word(row) + "]" + (row.repeats ? "..." : ""));
            }
        }
    }
    return words;
}

// The words after `lead`, in lines of at most synopsis_width, each line after the first
// starting under the first word after the program's name.
std::string synopsis_lines(const std::string& lead, const std::vector<std::string>& words) {
    const std::string under(lead.size() + words.front().size() + 1, ' ');
    std::string lines = lead + words.front();
    std::size_t line_size = lines.size();
    for (std::size_t k = 1; k < words.size(); ++k) {
        if (line_size + 1 + words[k].size() > synopsis_width && line_size > under.size()) {
            lines += "\n" + under + words[k];
            line_size = under.size() + words[k].size();
        } else {
            lines += " " + words[k];
            line_size += 1 + words[k].size();
        }
    }
    return lines + "\n";
}

// "--help | --version": what the program answers in place of any run.
std::string answers_line() {
    std::string line = std::string("       ") + program;
    const char* between = " ";
    for (const OptionRow& row : option_rows()) {
        if (row.mode == RunMode::Help || row.mode == RunMode::Version) {
            line += between + option_word(row);
            between = " | ";
        }
    }
    return line + "\n";
}

// A row's lines in the help: its name and value, then its description from help_column on.
std::string help_lines(const OptionRow& row) {
    std::string head = "  ";
    if (row.short_name != 0) {
        head += std::string("-") + row.short_name + ", ";
    }
    head += option_word(row);
    std::string text = row.help;
    const std::string materials = "{materials}";
    const std::size_t at = text.find(materials);
    if (at != std::string::npos) {
        std::string names = material_name_lines(help_column, help_width);
        names.pop_back();
        text.replace(at, materials.size(), names);
    }
    text = fill_in_limits(text) + "\n";
    const std::string indent(help_column, ' ');
    std::string lines = head.size() + 2 <= help_column
                            ? head + std::string(help_column - head.size(), ' ')
                            : head + "\n" + indent;
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1) {
        lines += (start == 0 ? "" : indent) + text.substr(start, end - start + 1);
    }
    return lines;
}

// The command inside keeps its defaults, so a caller has to look at usage_error before it uses the
// command.
ParsedCommandLine usage_error(std::string reason) {
    ParsedCommandLine parsed;
    parsed.usage_error = std::move(reason);
    return parsed;
}

std::size_t row_of_code(int code) {
    const std::vector<OptionRow>& rows = option_rows();
    if (code >= long_code) {
        return static_cast<std::size_t>(code - long_code);
    }
    for (std::size_t k = 0; k < rows.size(); ++k) {
        if (rows[k].short_name == code) {
            return k;
        }
    }
    return rows.size();
}

// getopt_long's tables, from the rows: the short options after a ':' (which reports a missing
// value apart), and the long ones.
const std::string& short_options() {
    static const std::string letters = [] {
        std::string made = ":";
        for (const OptionRow& row : option_rows()) {
            if (row.short_name != 0) {
                made += std::string(1, row.short_name) + (row.argument != nullptr ? ":" : "");
            }
        }
        return made;
    }();
    return letters;
}

const std::vector<option>& long_options() {
    static const std::vector<option> table = [] {
        std::vector<option> made;
        const std::vector<OptionRow>& rows = option_rows();
        for (std::size_t k = 0; k < rows.size(); ++k) {
            if (rows[k].name != nullptr) {
                const int code =
                    rows[k].short_name != 0 ? rows[k].short_name : long_code + static_cast<int>(k);
                made.push_back({rows[k].name,
                                rows[k].argument != nullptr ? required_argument : no_argument,
                                nullptr, code});
            }
        }
        made.push_back({nullptr, 0, nullptr, 0});
        return made;
    }();
    return table;
}

// The option getopt_long refused: one it does not know, one that takes no value given one, or a
// prefix of more than one option. `word` is the argument it came in; `code` getopt's optopt.
std::string refusal(const std::string& word, int code) {
    const std::vector<OptionRow>& rows = option_rows();
    if (code > 0) {
        const std::size_t row = row_of_code(code);
        if (row < rows.size()) {
            return "option " + option_word(rows[row]) + " takes no value";
        }
        return "unknown option " + printable(std::string("-") + static_cast<char>(code));
    }
    if (word.rfind("--", 0) == 0 && word.size() > 2 && word[2] != '=') {
        const std::string prefix = word.substr(2, word.find('=') - 2);
        std::vector<std::string> candidates;
        for (const OptionRow& row : rows) {
            if (row.name != nullptr && std::string(row.name).rfind(prefix, 0) == 0) {
                candidates.push_back(std::string("--") + row.name);
            }
        }
        std::sort(candidates.begin(), candidates.end());
        if (candidates.size() > 1) {
            std::string named = candidates.front();
            for (std::size_t k = 1; k < candidates.size(); ++k) {
                named += (k + 1 < candidates.size() ? ", " : " or ") + candidates[k];
            }
            return "option " + printable("--" + prefix) + " is ambiguous: " + named;
        }
    }
    return "unknown option " + printable(word);
}

// Takes one option and its value into `read`: the usage error it makes, or nothing. An option
// that takes one value is given once; an edit, any number of times.
std::string take(std::size_t row_index, const std::string& value, OptionsRead& read) {
    const OptionRow& row = option_rows()[row_index];
    const std::string option = std::string("--") + row.name;
    if (row.argument != nullptr && !row.repeats && read.counts[row_index] > 0) {
        return option + " is given twice ('" + printable(read.first_values[row_index]) +
               "', then '" + printable(value) + "'): it takes one value";
    }
    ++read.counts[row_index];
    read.order.push_back(row_index);
    read.first_values[row_index] = value;
    return row.read(OptionValue{option.c_str(), value}, read);
}

bool given(const OptionsRead& read, const char* name) {
    return read.counts[option_index(name)] > 0;
}

// The run asked for: help before the version before --info before --steps before the window.
RunMode asked_mode(const OptionsRead& read) {
    for (const RunMode mode : {RunMode::Help, RunMode::Version, RunMode::Info, RunMode::Steps}) {
        for (const std::size_t k : read.order) {
            if (option_rows()[k].mode == mode) {
                return mode;
            }
        }
    }
    return RunMode::Window;
}

// Why the first option given that does not go with `mode` does not, or nothing.
std::string misplaced(const OptionsRead& read, RunMode mode) {
    for (const std::size_t k : read.order) {
        const OptionRow& row = option_rows()[k];
        if ((row.use & use_of(mode)) != 0) {
            continue;
        }
        const std::string option = std::string("--") + row.name;
        switch (mode) {
            case RunMode::Info:
                return "--info takes a scene and nothing else";
            case RunMode::Steps:
                return option + " is for the window, not for --steps";
            default:
                return option + " works only with --steps";
        }
    }
    return "";
}

// The run that the options and operands ask for together, or the usage error of a combination
// that makes no sense.
ParsedCommandLine settle(OptionsRead read, const std::vector<std::string>& operands) {
    CommandLine& command = read.command;
    command.mode = asked_mode(read);
    // Asked for help or the version, the program gives it whatever else is there.
    if (command.mode == RunMode::Help || command.mode == RunMode::Version) {
        return {command, ""};
    }
    if (operands.size() > 1) {
        return usage_error("one scene at most, not " + std::to_string(operands.size()));
    }
    if (command.mode == RunMode::Info && !operands.empty()) {
        return usage_error("--info takes a scene and nothing else");
    }
    if (!operands.empty()) {
        if (operands[0].empty()) {
            return usage_error("the scene's name is empty");
        }
        command.scene = operands[0];
    }
    const std::string error = misplaced(read, command.mode);
    if (!error.empty()) {
        return usage_error(error);
    }
    if (command.mode == RunMode::Steps && !command.out && !command.scene) {
        return usage_error("--steps needs --out FILE or a SCENE to write to");
    }
    if (command.play && !given(read, "rate")) {
        command.rate = Pace::player_rate;
    }
    if (command.size && command.scene) {
        std::error_code failure;
        if (std::filesystem::exists(*command.scene, failure)) {
            return usage_error("--size is for a new world, and " + printable(*command.scene) +
                               " has its own size");
        }
    }
    return {command, ""};
}

}  // namespace

const char* edit_option(const Edit& edit) {
    switch (edit.cells) {
        case Edit::Cells::Line:
            return "--line";
        case Edit::Cells::Rectangle:
            return "--rect";
        case Edit::Cells::Fill:
            return "--fill";
        case Edit::Cells::Brush:
            break;
    }
    switch (edit.tool) {
        case Edit::Tool::Heat:
            return "--heat";
        case Edit::Tool::Ignite:
            return "--ignite";
        case Edit::Tool::Paint:
            break;
    }
    return "--paint";
}

std::string synopsis() {
    return synopsis_lines("usage: ", synopsis_words(RunMode::Window)) +
           synopsis_lines("       ", synopsis_words(RunMode::Steps)) +
           synopsis_lines("       ", synopsis_words(RunMode::Info)) + answers_line();
}

std::string help_text() {
    std::string text =
        synopsis() + "\n" +
        fill_in_limits(
            "A falling-sand toy: paint sand, rock, water, lava, ice and more into a grid and\n"
            "watch them fall, pile, flow, exchange heat and change phase. With no arguments\n"
            "it opens the window on a new {default_columns} by {default_rows} world, one step "
            "a frame, as it always\n"
            "has; --play starts the player's program, which the desktop's menu starts: new\n"
            "worlds under natural rules, {player_rate} steps a second. H in the window shows "
            "the keys.\n") +
        "\nOptions:\n";
    for (const OptionRow& row : option_rows()) {
        text += help_lines(row);
    }
    return text +
           "\n"
           "Exit status:\n"
           "  0 on success; 1 when the run fails (the font, a scene that cannot be opened,\n"
           "  a save that fails); 2 on a usage error.\n";
}

std::string version_line() {
    return std::string(program) + " " + SILTBOX_VERSION;
}

CatalogueLoad given_material_files(const std::vector<std::string>& files, bool play) {
    if (files.empty() && !play) {
        return CatalogueLoad{builtin_catalogue(), {}};
    }
    return load_material_files(files);
}

CatalogueLoad player_material_files(const std::vector<std::string>& files, bool play) {
    std::vector<std::string> all = play ? material_files_in(materials_path()) : files;
    if (play) {
        all.insert(all.end(), files.begin(), files.end());
    }
    return given_material_files(all, play);
}

namespace {

// getopt_long may reorder its array, so it gets a copy; the strings themselves stay as they are.
std::vector<char*> copied_arguments(int argc, const char* const* argv) {
    std::vector<char*> arguments;
    for (int k = 0; k < argc; ++k) {
        arguments.push_back(const_cast<char*>(argv[k]));
    }
    arguments.push_back(nullptr);
    return arguments;
}

// The first look: the catalogue of the --materials files and --play, whatever else is there
// (the second look says what is wrong with it).
CatalogueLoad catalogue_asked(int argc, const char* const* argv, CatalogueSource source) {
    std::vector<char*> arguments = copied_arguments(argc, argv);
    optind = 0;
    opterr = 0;
    std::vector<std::string> files;
    bool play = false;
    for (;;) {
        const int code = getopt_long(argc, arguments.data(), short_options().c_str(),
                                     long_options().data(), nullptr);
        if (code == -1) {
            break;
        }
        if (code == ':' || code == '?') {
            continue;
        }
        const std::string name = option_rows()[row_of_code(code)].name;
        if (name == "materials" && optarg != nullptr) {
            files.emplace_back(optarg);
        }
        play = play || name == "play";
    }
    return source(files, play);
}

}  // namespace

ParsedCommandLine parse_command_line(int argc, const char* const* argv, CatalogueSource source) {
    CatalogueLoad catalogue = catalogue_asked(argc, argv, source);
    // Resetting optind to 0 makes getopt_long start afresh.
    std::vector<char*> arguments = copied_arguments(argc, argv);
    optind = 0;
    opterr = 0;

    OptionsRead read;
    read.command.catalogue = std::move(catalogue.catalogue);
    read.command.material_refusals = std::move(catalogue.refusals);
    read.counts.assign(option_rows().size(), 0);
    read.first_values.resize(option_rows().size());
    for (;;) {
        const int code = getopt_long(argc, arguments.data(), short_options().c_str(),
                                     long_options().data(), nullptr);
        if (code == -1) {
            break;
        }
        // A short option's letter, or the whole word of a long one.
        const std::string word = optopt > 0 && optopt < long_code
                                     ? std::string("-") + static_cast<char>(optopt)
                                     : std::string(arguments[optind - 1]);
        if (code == ':') {
            return usage_error("option " + printable(word) + " needs a value");
        }
        if (code == '?') {
            return usage_error(refusal(word, optopt));
        }
        const std::string error = take(row_of_code(code), optarg != nullptr ? optarg : "", read);
        if (!error.empty()) {
            return usage_error(error);
        }
    }
    return settle(read,
                  std::vector<std::string>(arguments.begin() + optind, arguments.begin() + argc));
}
