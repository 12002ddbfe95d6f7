#pragma once

#include "app/command_line.hpp"
#include "tools/edit.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The command line's options, one row each: the getopt table, the help's lines, the synopsis and
// the checks of where an option may go all come from these rows.

// Where an option applies: the runs it may be given in.
enum OptionUse : std::uint8_t {
    InWindow = 1,
    InSteps = 2,
    InInfo = 4,
    Anywhere = InWindow | InSteps | InInfo,
};

// What the options said so far, before they are weighed against each other and the operands.
struct OptionsRead {
    CommandLine command;
    // How each row's option was given: how often, with what value first, and in order.
    std::vector<int> counts;
    std::vector<std::string> first_values;
    std::vector<std::size_t> order;
    // What the later edits are made with: --brush and --replace.
    BrushShape brush = BrushShape::Square;
    bool replace = false;
};

// One option's value on its way in: reads it into `read`.
struct OptionValue {
    const char* option;  // "--seed"
    const std::string& text;
    // "--seed wants WHAT, not 'TEXT'", with the text safe for the terminal.
    std::string wants(const std::string& what) const;
};

// Reads the value into `read`: the usage error it makes, or nothing.
using OptionReader = std::string (*)(const OptionValue& value, OptionsRead& read);

struct OptionRow {
    // The long name without "--"; none for an operand.
    const char* name;
    // The short name, or 0.
    char short_name;
    // The value's name ("N", "MATERIAL:COL,ROW,SIZE"); none for an option that takes none.
    const char* argument;
    OptionReader read;
    // The help's lines, newline between them, with the limits as {name} (see fill_in_limits).
    const char* help;
    // The run it asks for (most ask for none: Window), and the runs it may be given in.
    RunMode mode;
    std::uint8_t use;
    // An edit: may be given again and again, each in its turn.
    bool repeats;
};

// Every row, in the order --help lists them.
const std::vector<OptionRow>& option_rows();

// The row's index by long name ("seed"); the table's size for none.
std::size_t option_index(const std::string& name);

// `text` with each {name} of a limit replaced by its value, from tunables and the constants that
// bound the options: "1 to {columns} columns" is "1 to 576 columns".
std::string fill_in_limits(const std::string& text);
