#include "app/starting_world.hpp"

#include "geometry/grid_geometry.hpp"
#include "sand/particles.hpp"
#include "session/session.hpp"

#include <utility>

ParticleSimulation starting_world(const CommandLine& command, std::optional<World> loaded) {
    ParticleSimulation sim(command.size.value_or(default_world_size), command.catalogue);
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

void configure_session(Session& session, const CommandLine& command, bool plain_run) {
    session.player = command.play;
    session.plain_run = plain_run;
    if (session.player) {
        use_player_defaults(session);
    }
    session.pace.set_rate(command.rate);
    // A refused material file is told on the status line too; the world has what the others
    // added.
    if (!command.material_refusals.empty()) {
        const std::size_t more = command.material_refusals.size() - 1;
        session.status.show("material file refused: " + command.material_refusals.front() +
                            (more > 0 ? " (and " + std::to_string(more) + " more)" : ""));
    }
}
