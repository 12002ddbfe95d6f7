#pragma once

#include "catalogue/catalogue.hpp"
#include "sand/particle_simulation.hpp"
#include "sand/particles.hpp"
#include "support/probe.hpp"

#include <memory>

// The natural rules' tests' worlds: a new world under the natural rules, and blocks of one
// material placed into it.

inline ParticleSimulation natural_world(
    sf::Vector2i size, const std::shared_ptr<const Catalogue>& catalogue = builtin_catalogue()) {
    ParticleSimulation sim(size, catalogue);
    sim.set_rules(Rules::Natural);
    return sim;
}

// `columns` by `rows` cells of `material` at `temp`, from the cell (x0, y0).
inline void fill(ParticleSimulation& sim, int x0, int y0, int columns, int rows,
                 MaterialID material, float temp = 20.0f) {
    for (int y = y0; y < y0 + rows; ++y) {
        for (int x = x0; x < x0 + columns; ++x) {
            place(sim, x, y, material, temp);
        }
    }
}
