#pragma once

#include "catalogue/catalogue.hpp"
#include "catalogue/catalogue_files.hpp"
#include "pace/pace.hpp"
#include "rules/rules.hpp"
#include "sand/particles.hpp"
#include "tools/edit.hpp"

#include <SFML/System/Vector2.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the program was asked to do on its command line.

// "--paint", "--line", ...: the option an edit comes from.
const char* edit_option(const Edit& edit);

enum class RunMode {
    Window,   // the interactive window (no arguments at all is this)
    Steps,    // run a number of steps without a window and save the result
    Info,     // describe a scene
    Help,     // print the help text
    Version,  // print the version
};

// --stamp FILE:X,Y: the stamp in FILE placed with its top-left cell on (X, Y), after the first
// `after_edits` of the edits, in the order the options were given.
struct StampPlacement {
    std::string file;
    sf::Vector2i at{0, 0};
    std::size_t after_edits = 0;
};

struct CommandLine {
    RunMode mode = RunMode::Window;
    std::optional<std::uint32_t> seed;
    bool paused = false;
    std::uint32_t steps = 0;
    // Every --paint and tool option, in order, each with the --brush and --replace before it.
    std::vector<Edit> edits;
    // Every --stamp, in order, each placed among the edits where it was given.
    std::vector<StampPlacement> stamps;
    std::optional<std::string> out;
    std::optional<sf::Vector2i> size;
    std::optional<std::string> scene;
    // --play: the player's program, with its own defaults (new worlds under natural rules).
    bool play = false;
    // --rules: the rules of a new world, or new rules for a loaded scene.
    std::optional<Rules> rules;
    // The window's pace: --rate, else 60 steps a second for --play, else one step a frame.
    int rate = Pace::one_step_a_frame;
    // --materials: the player's material files, in the order given.
    std::vector<std::string> material_files;
    // The catalogue the run steps under, whose names the edits use, and why each material file
    // that was refused was.
    std::shared_ptr<const Catalogue> catalogue = builtin_catalogue();
    std::vector<std::string> material_refusals;
};

// Where a run's catalogue comes from: the material files it was given and whether it is the
// player's program. The built-in catalogue for neither.
using CatalogueSource = CatalogueLoad (*)(const std::vector<std::string>& files, bool play);
// The built-in catalogue, or for --play or any --materials the carried one with the files given.
CatalogueLoad given_material_files(const std::vector<std::string>& files, bool play);
// The same, with for --play the files of the player's materials folder first.
CatalogueLoad player_material_files(const std::vector<std::string>& files, bool play);

// Either what was asked, or the one-line reason why the arguments make no sense.
struct ParsedCommandLine {
    CommandLine command;
    std::string usage_error;  // empty when the arguments are good
};

// Reads argv[1] ... argv[argc - 1]. Pure apart from asking whether a SCENE given together with
// --size exists (a scene has its own size), and from what `source` reads: the catalogue comes
// first, from the --materials and --play found on a first look, so that the edits may name the
// materials of its files wherever the files are given.
ParsedCommandLine parse_command_line(int argc, const char* const* argv,
                                     CatalogueSource source = given_material_files);

// The synopsis that follows a usage error: a line for each kind of run, with every option it takes.
std::string synopsis();
// What --help prints: the synopsis, what the program is, every option and the exit statuses.
// The manual page is made from it.
std::string help_text();
// "siltbox " and the version.
std::string version_line();
