/*
 * Carries out the runs that need no window and turns their outcome into an exit status.
 * run_without_window picks the run from the parsed command line, and an empty result tells its
 * caller to open the window. A stepping run loads or creates the world, checks edits and stamps
 * against its real size, applies them, steps and saves, so a refusal on the way leaves the target
 * file unwritten.
 */
#include "app/windowless.hpp"

#include "app/stamp_placements.hpp"
#include "app/standard_output.hpp"
#include "app/starting_world.hpp"

#include "catalogue/catalogue.hpp"
#include "persistence/scene_file.hpp"
#include "persistence/scene_format.hpp"
#include "sand/particle_simulation.hpp"
#include "sand/particles.hpp"

#include <array>
#include <cstdlib>
#include <iostream>
#include <vector>

namespace {

// For requests that cannot be met as given: a cell outside the world, a stamp that does not fit, a
// refused material file. Files that cannot be opened or saved end with EXIT_FAILURE instead.
constexpr int usage_status = 2;

int refuse_scene(const std::string& path, const std::string& reason) {
    std::cerr << open_failure_message(path, reason) << '\n';
    return EXIT_FAILURE;
}

// The cells an edit names, which must lie in the world.
std::vector<sf::Vector2i> edit_cells(const Edit& edit) {
    // A line or rectangle is bounded by its two given cells, so if both are in the world,
    // everything between them is as well. Other edits name one cell; the reach of the brush around
    // it is not checked.
    if (edit.cells == Edit::Cells::Line || edit.cells == Edit::Cells::Rectangle) {
        return {edit.from, edit.to};
    }
    return {edit.from};
}

}  // namespace

void apply_edits(ParticleSimulation& sim, const std::vector<Edit>& edits) {
    apply_edits_and_stamps(sim, edits, {});
}

// Every refused material file on the error stream; whether there was one.
bool refused_material_files(const CommandLine& command) {
    for (const std::string& refusal : command.material_refusals) {
        std::cerr << "siltbox: material file refused: " << refusal << '\n';
    }
    return !command.material_refusals.empty();
}

int run_steps(const CommandLine& command) {
    register_material_behaviors();
    register_materials();
    if (refused_material_files(command)) {
        return usage_status;
    }

    // The world the scene loads into steps under the run's catalogue.
    SceneLoad start = load_existing_scene(command.scene, *command.catalogue);
    // The error decides here, not a missing world: without an error, an absent world makes
    // starting_world create a new one.
    if (!start.error.empty()) {
        return refuse_scene(*command.scene, start.error);
    }
    ParticleSimulation sim = starting_world(command, std::move(start.world));

    // Every edit is checked before the first is made: a usage error changes nothing.
    const sf::Vector2i size = sim.get_size();
    for (const Edit& edit : command.edits) {
        for (const sf::Vector2i cell : edit_cells(edit)) {
            // Cells count from 0, so in a world 64 wide column 63 passes and 64 is refused. The
            // option readers could only check against the largest possible world.
            if (cell.x >= size.x || cell.y >= size.y) {
                std::cerr << "siltbox: " << edit_option(edit) << " at cell " << cell.x << ","
                          << cell.y << " lies outside the world of " << size.x << " by " << size.y
                          << " cells\n"
                          << synopsis();
                return usage_status;
            }
        }
    }
    StampRefusal refusal;
    const std::vector<LoadedStamp> stamps =
        load_stamps(command.stamps, size, sim.get_catalogue(), refusal);
    // The message is the sign of failure, as the list of stamps may rightly be empty.
    if (!refusal.message.empty()) {
        std::cerr << refusal.message << '\n';
        if (refusal.usage) {
            std::cerr << synopsis();
            return usage_status;
        }
        return EXIT_FAILURE;
    }
    apply_edits_and_stamps(sim, command.edits, stamps);
    for (std::uint32_t step = 0; step < command.steps; ++step) {
        sim.update();
    }

    // With --out the scene file is only read; without it the result overwrites the scene. One of
    // the two must be set by now, since neither is tested before the dereference.
    const std::string& target = command.out ? *command.out : *command.scene;
    // The random engine is captured along with the world, so a later run can carry on from its
    // state.
    const std::optional<std::string> error =
        save_scene_file(target, encode_scene(capture_world(sim, gen), sim.get_catalogue()));
    if (error) {
        std::cerr << save_failure_message(target, *error) << '\n';
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}

int run_info(const CommandLine& command) {
    // What a file may hold follows from the catalogue its world would step under.
    if (refused_material_files(command)) {
        return usage_status;
    }
    const Catalogue& catalogue = *command.catalogue;
    const std::string& path = *command.scene;
    const SceneLoad scene = load_scene_file(path, catalogue);
    if (!scene.world) {
        return refuse_scene(path, scene.error);
    }
    const World& world = *scene.world;
    // Indexed by material number and sized by the capacity, not by the catalogue's current count;
    // the braces start each count at 0.
    std::array<std::size_t, material_capacity> counts{};
    for (const Particle& particle : world.cells) {
        ++counts[static_cast<std::size_t>(particle.material)];
    }
    std::cout << "size: " << world.size.x << "x" << world.size.y << '\n';
    std::cout << "steps: " << world.step_count << '\n';
    std::cout << "rules: " << rules_name(world.rules) << '\n';
    // The natural rules draw from the seed; the classic ones from the engine alone. Not "seed:",
    // which is the count of the material of that name.
    if (world.rules == Rules::Natural) {
        std::cout << "world seed: " << world.seed << '\n';
    }
    // Lists the catalogue's materials in number order, those with no cells included.
    for (std::size_t k = 0; k < catalogue.count; ++k) {
        std::cout << catalogue.name(static_cast<MaterialID>(k)) << ": " << counts[k] << '\n';
    }
    // Printing may fail late, so the status becomes a failure if the flush shows that output was
    // lost.
    return finish_standard_output(EXIT_SUCCESS);
}

int run_help() {
    std::cout << help_text();
    return finish_standard_output(EXIT_SUCCESS);
}

int run_version() {
    std::cout << version_line() << '\n';
    return finish_standard_output(EXIT_SUCCESS);
}

std::optional<int> run_without_window(const ParsedCommandLine& parsed) {
    // Must come before the command is looked at, since after a usage error its mode is not to be
    // acted on.
    if (!parsed.usage_error.empty()) {
        std::cerr << "siltbox: " << parsed.usage_error << '\n' << synopsis();
        return 2;
    }
    const CommandLine& command = parsed.command;
    switch (command.mode) {
        case RunMode::Help:
            return run_help();
        case RunMode::Version:
            return run_version();
        case RunMode::Steps:
            return run_steps(command);
        case RunMode::Info:
            return run_info(command);
        // Leaves the switch for the empty result below, the one case where the program goes on to
        // its window.
        case RunMode::Window:
            break;
    }
    return std::nullopt;
}
