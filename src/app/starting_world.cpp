#include "app/starting_world.hpp"

#include "geometry/grid_geometry.hpp"
#include "sand/particles.hpp"
#include "session/session.hpp"

#include <chrono>
#include <cstdint>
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
        sim.set_seed(*command.seed);
    } else if (!loaded && sim.get_rules() == Rules::Natural) {
        // A new natural world's own seed, from the clock: no word is taken from gen, whose
        // sequence the brush's colours follow as they always have.
        sim.set_seed(static_cast<std::uint64_t>(
            std::chrono::system_clock::now().time_since_epoch().count()));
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
