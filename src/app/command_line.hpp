#pragma once

#include "pace/pace.hpp"
#include "rules/rules.hpp"
#include "sand/particles.hpp"
#include "tools/shapes.hpp"

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the program was asked to do on its command line.

// One of the edits --steps makes, in the order given: by default a brush stroke, what the brush
// does with `size` while the pointer is on cell `cell`; or one of the tools.
struct PaintStroke {
    enum class Kind : std::uint8_t {
        Paint,    // --paint MATERIAL:COL,ROW,SIZE
        Line,     // --line MATERIAL:X0,Y0,X1,Y1,SIZE: from `cell` to `to`
        Rect,     // --rect MATERIAL:X0,Y0,X1,Y1: corners `cell` and `to`
        Fill,     // --fill MATERIAL:X,Y
        Heat,     // --heat DEGREES:X,Y,SIZE
        Ignite,   // --ignite X,Y,SIZE
        Brush,    // --brush round|square: the shape of the later brushes
        Replace,  // --replace on|off: whether the later tools paint over what is there
    };
    PaintStroke() = default;
    // A --paint.
    PaintStroke(MaterialID material, sf::Vector2i cell, int size)
        : material(material), cell(cell), size(size) {}

    MaterialID material = MaterialID::Air;
    sf::Vector2i cell;
    int size = 1;
    Kind kind = Kind::Paint;
    sf::Vector2i to;
    float degrees = 0.0f;
    BrushShape shape = BrushShape::Square;
    bool replace = false;
};

// "--paint", "--line", ...: the option an edit came from.
const char* edit_option(PaintStroke::Kind kind);

enum class RunMode {
    Window,   // the interactive window (no arguments at all is this)
    Steps,    // run a number of steps without a window and save the result
    Info,     // describe a scene
    Help,     // print the help text
    Version,  // print the version
};

struct CommandLine {
    RunMode mode = RunMode::Window;
    std::optional<std::uint32_t> seed;
    bool paused = false;
    std::uint32_t steps = 0;
    // Every --paint and tool option, in order.
    std::vector<PaintStroke> paints;
    std::optional<std::string> out;
    std::optional<sf::Vector2i> size;
    std::optional<std::string> scene;
    // --play: the player's program, with its own defaults (new worlds under natural rules).
    bool play = false;
    // --rules: the rules of a new world, or new rules for a loaded scene.
    std::optional<Rules> rules;
    // The window's pace: --rate, else 60 steps a second for --play, else one step a frame.
    int rate = Pace::one_step_a_frame;
};

// Either what was asked, or the one-line reason why the arguments make no sense.
struct ParsedCommandLine {
    CommandLine command;
    std::string usage_error;  // empty when the arguments are good
};

// Reads argv[1] ... argv[argc - 1]. Pure apart from asking whether a SCENE given together with
// --size exists (a scene has its own size).
ParsedCommandLine parse_command_line(int argc, const char* const* argv);

// The synopsis that follows a usage error.
const char* synopsis();
// What --help prints: the synopsis, what the program is, every option and the exit statuses.
// The manual page is made from it.
std::string help_text();
// "siltbox " and the version.
std::string version_line();
