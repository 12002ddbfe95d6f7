#pragma once

#include "catalogue/particle_states.hpp"
#include "sand/particle_simulation.hpp"
#include "step/step.hpp"

// Gives tests the grid's private operations and cells, so a test can build the smallest scene
// that shows a behaviour and read back exactly what changed.
class ParticleSimulationProbe {
public:
    static Particle& cell(ParticleSimulation& sim, int x, int y) {
        // The write that follows may change what the grid counts.
        sim.counts.known = false;
        return sim.particle_layers[static_cast<std::size_t>(sim.get_index({x, y}))];
    }
    static const std::vector<Particle>& cells(const ParticleSimulation& sim) {
        return sim.particle_layers;
    }
    static sf::Vector2i size(const ParticleSimulation& sim) { return sim.size; }
    static AirField& air(ParticleSimulation& sim) { return sim.air; }
    static int cell_px(const ParticleSimulation& sim) { return sim.cell_px; }
    static int gap(const ParticleSimulation& sim) { return sim.gap; }

    static int get_index(const ParticleSimulation& sim, sf::Vector2i p) { return sim.get_index(p); }
    static sf::Vector2i get_coordinate(const ParticleSimulation& sim, int index) {
        return sim.get_coordinate(index);
    }
    static Neighbors get_surroundings(const ParticleSimulation& sim, sf::Vector2i p) {
        return sim.get_surroundings(p);
    }
    static void swap(ParticleSimulation& sim, sf::Vector2i a, sf::Vector2i b) { sim.swap(a, b); }

    static void update_particle(ParticleSimulation& sim, sf::Vector2i p) { sim.update_particle(p); }
    static void update_specials_plain(ParticleSimulation& sim, int y) {
        step::StepWorld world = sim.step_world(gen);
        step::material_pass_plain(world, y);
    }
    static void update_temp(ParticleSimulation& sim, Particle& particle, int index,
                            const Neighbors& surroundings) {
        sim.update_temp(particle, index, surroundings);
    }
    static void update_material(ParticleSimulation& sim, Particle& particle, int index) {
        sim.update_material(particle, index);
    }
    static void update_movement(ParticleSimulation& sim, Particle& particle, sf::Vector2i p,
                                int index) {
        sim.update_movement(particle, p, index);
    }
    // Which chunks of the natural step sleep, and the switches of its tests.
    static step::NaturalState& natural_state(ParticleSimulation& sim) { return sim.natural_state; }
};

// Puts a particle of the given material and temperature at (x, y), with the plain colour and the
// first state that the world's catalogue gives it and a clear moved flag, without drawing from gen.
inline void place(ParticleSimulation& sim, int x, int y, MaterialID material, float temp = 20.0f) {
    const Catalogue& catalogue = sim.get_catalogue();
    Particle& p = ParticleSimulationProbe::cell(sim, x, y);
    p.material = material;
    p.temp = temp;
    p.color = catalogue.materials[material].base_color;
    p.state = initial_state(catalogue, material);
    p.moved = false;
}
