/*
 * Copies a running simulation and its random engine into a World, puts such a copy back, and
 * compares two copies field by field.
 */
#include "sand/world.hpp"

#include <utility>

bool World::operator==(const World& other) const {
    // Equal cell counts are settled here, so the loop below can index both vectors with one k.
    if (size != other.size || step_count != other.step_count ||
        random_state != other.random_state || rules != other.rules || seed != other.seed ||
        air != other.air || cells.size() != other.cells.size()) {
        return false;
    }
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const Particle& a = cells[k];
        const Particle& b = other.cells[k];
        // Comparing bits also lets a NaN match itself, which == on floats would not.
        if (a.material != b.material || a.state != b.state ||
            float_bits(a.temp) != float_bits(b.temp) || a.color != b.color ||
            a.velocity_x != b.velocity_x || a.velocity_y != b.velocity_y) {
            return false;
        }
    }
    return true;
}

World capture_world(const ParticleSimulation& sim, const Mt19937& engine) {
    return capture_world(sim, engine.get_state());
}

World capture_world(const ParticleSimulation& sim, const Mt19937::State& engine) {
    World world;
    world.size = sim.get_size();
    world.cells = sim.get_cells();
    world.step_count = sim.get_step_count();
    world.random_state = engine;
    world.rules = sim.get_rules();
    world.seed = sim.get_seed();
    world.air = sim.get_air();
    return world;
}

void restore_world(World world, ParticleSimulation& sim, Mt19937& engine) {
    // The right side reads the old catalogue before the assignment replaces the simulation; values
    // set any earlier would be lost.
    sim = ParticleSimulation(world.size, std::move(world.cells), world.step_count,
                             sim.get_catalogue_value());
    sim.set_rules(world.rules);
    sim.set_seed(world.seed);
    // If the two cells() differ, the world's air is dropped and the simulation keeps its own.
    if (world.air.cells() == sim.get_air().cells()) {
        sim.set_air(std::move(world.air));
    }
    engine.set_state(world.random_state);
}

void seed_run(ParticleSimulation& sim, Mt19937& engine, std::uint32_t seed) {
    engine.seed(seed);
    sim.set_seed(seed);
}
