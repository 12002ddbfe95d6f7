#pragma once

#include "air/air_field.hpp"
#include "platform/values.hpp"
#include "random/mt19937.hpp"
#include "rules/rules.hpp"
#include "sand/particle_simulation.hpp"
#include "sand/particles.hpp"

#include <cstdint>
#include <cstring>
#include <vector>

// Everything that decides how a world goes on: with the same world, the next steps are the same.
// What a scene file holds and what a step of undo history gives back.
struct World {
    sf::Vector2i size;
    std::vector<Particle> cells;  // size.x * size.y, row by row; `moved` is not kept
    std::uint64_t step_count = 0;
    Mt19937::State random_state;
    Rules rules = Rules::Classic;
    // What the natural rules draw from: every draw of their step is keyed by the seed, the step,
    // the cell and what it is for (see KeyedDraws). The classic rules draw from the engine alone.
    std::uint64_t seed = 0;
    // The air over the world, at rest under the classic rules.
    AirField air;

    // Temperatures compare by their bits, so -0 and +0 differ, as they do in a file.
    bool operator==(const World& other) const;
    bool operator!=(const World& other) const { return !(*this == other); }
};

// The world that `sim` and `engine` hold now.
World capture_world(const ParticleSimulation& sim, const Mt19937& engine);
World capture_world(const ParticleSimulation& sim, const Mt19937::State& engine);
// Makes `sim` and `engine` hold `world`: the only way a loaded or an undone world replaces the
// running one. The world goes on under the catalogue `sim` already steps under.
void restore_world(World world, ParticleSimulation& sim, Mt19937& engine);

// Seeds a run from `seed`, as --seed does: the engine (the brush's colours, the classic step)
// and the world's own seed (the natural step's keyed draws). Every front end seeds so, so that a
// seeded run makes the same world in each.
void seed_run(ParticleSimulation& sim, Mt19937& engine, std::uint32_t seed);

// A temperature's exact bits: worlds compare by them, and scene files store them.
inline std::uint32_t float_bits(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
