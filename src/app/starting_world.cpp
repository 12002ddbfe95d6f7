#include "app/starting_world.hpp"

#include "files/user_data.hpp"
#include "geometry/grid_geometry.hpp"
#include "sand/particles.hpp"
#include "session/session.hpp"

#include <chrono>
#include <cstdint>
#include <fstream>
#include <utility>

namespace {

// Whether the player's program starts for the first time for this user: no mark yet in the
// user's data folder. The mark is made now; where it cannot be, the hint shows again next time,
// which is all that is lost.
bool first_start() {
    const std::string mark = user_data_folder() + "/hint-seen";
    if (std::ifstream(mark).good()) {
        return false;
    }
    std::ofstream made(mark);
    return true;
}

}  // namespace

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
        seed_run(sim, gen, *command.seed);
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
        if (first_start()) {
            session.start_hint.start();
        }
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
