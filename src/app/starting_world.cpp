#include "app/starting_world.hpp"

#include "geometry/grid_geometry.hpp"

#include "sand/particles.hpp"

#include <utility>

ParticleSimulation starting_world(const CommandLine& command, std::optional<World> loaded) {
    ParticleSimulation sim(command.size.value_or(default_world_size));
    if (loaded) {
        restore_world(std::move(*loaded), sim, gen);
    } else if (command.play) {
        sim.set_rules(Rules::Natural);
    }
    if (command.rules) {
        sim.set_rules(*command.rules);
    }
    if (command.seed) {
        gen.seed(*command.seed);
    }
    return sim;
}
