#include "app/windowless.hpp"

#include "app/standard_output.hpp"
#include "app/starting_world.hpp"

#include "persistence/scene_file.hpp"
#include "persistence/scene_format.hpp"
#include "sand/particle_simulation.hpp"
#include "sand/particles.hpp"

#include <array>
#include <cstdlib>
#include <iostream>

namespace {

constexpr int usage_status = 2;

int refuse_scene(const std::string& path, const std::string& reason) {
    std::cerr << open_failure_message(path, reason) << '\n';
    return EXIT_FAILURE;
}

}  // namespace

int run_steps(const CommandLine& command) {
    register_material_behaviors();
    register_materials();

    SceneLoad start = load_existing_scene(command.scene);
    if (!start.error.empty()) {
        return refuse_scene(*command.scene, start.error);
    }
    ParticleSimulation sim = starting_world(command, std::move(start.world));

    // Every stroke is checked before the first is made: a usage error changes nothing.
    const sf::Vector2i size = sim.get_size();
    for (const PaintStroke& stroke : command.paints) {
        if (stroke.cell.x >= size.x || stroke.cell.y >= size.y) {
            std::cerr << "siltbox: --paint at cell " << stroke.cell.x << "," << stroke.cell.y
                      << " lies outside the world of " << size.x << " by " << size.y << " cells\n"
                      << synopsis();
            return usage_status;
        }
    }
    for (const PaintStroke& stroke : command.paints) {
        sim.brush_at_cell(stroke.size, stroke.cell, stroke.material);
    }
    for (std::uint32_t step = 0; step < command.steps; ++step) {
        sim.update();
    }

    const std::string& target = command.out ? *command.out : *command.scene;
    const std::optional<std::string> error =
        save_scene_file(target, encode_scene(capture_world(sim, gen)));
    if (error) {
        std::cerr << save_failure_message(target, *error) << '\n';
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}

int run_info(const CommandLine& command) {
    // What a file may hold follows from the catalogue.
    register_material_behaviors();
    register_materials();
    const std::string& path = *command.scene;
    const SceneLoad scene = load_scene_file(path);
    if (!scene.world) {
        return refuse_scene(path, scene.error);
    }
    const World& world = *scene.world;
    std::array<std::size_t, material_capacity> counts{};
    for (const Particle& particle : world.cells) {
        ++counts[static_cast<std::size_t>(particle.material)];
    }
    std::cout << "size: " << world.size.x << "x" << world.size.y << '\n';
    std::cout << "steps: " << world.step_count << '\n';
    std::cout << "rules: " << rules_name(world.rules) << '\n';
    for (std::size_t k = 0; k < registered_materials; ++k) {
        std::cout << material_name(static_cast<MaterialID>(k)) << ": " << counts[k] << '\n';
    }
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
