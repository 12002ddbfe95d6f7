#include "app/starting_world.hpp"

#include "geometry/grid_geometry.hpp"
#include "sand/particles.hpp"
#include "session/session.hpp"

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

void configure_session(Session& session, const CommandLine& command, bool plain_run) {
    session.player = command.play;
    session.plain_run = plain_run;
    if (session.player) {
        use_player_defaults(session);
    }
    session.pace.set_rate(command.rate);
}
