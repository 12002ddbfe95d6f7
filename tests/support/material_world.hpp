#pragma once

#include "catalogue/catalogue.hpp"
#include "catalogue/catalogue_files.hpp"
#include "sand/particle_simulation.hpp"
#include "sand/particles.hpp"
#include "support/probe.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

// Worlds of the player's catalogue (the built-in materials and the further ones the program
// carries) for tests of what a material does, with materials named as the files name them.
namespace material_world {

inline const Catalogue& catalogue() {
    return *carried_catalogue();
}
inline MaterialID id(const std::string& name) {
    const std::optional<MaterialID> found = catalogue().find(name);
    EXPECT_TRUE(found.has_value()) << name;
    return found.value_or(MaterialID::Air);
}

// A filled rectangle of one material, corners included, at its paint temperature unless given.
struct Block {
    std::string material;
    sf::Vector2i from;
    sf::Vector2i to;
    float temp = NAN;
};

inline ParticleSimulation build(sf::Vector2i size, const std::vector<Block>& blocks, Rules rules) {
    ParticleSimulation sim(size, carried_catalogue());
    sim.set_rules(rules);
    for (const Block& b : blocks) {
        const MaterialID material = id(b.material);
        for (int y = b.from.y; y <= b.to.y; ++y) {
            for (int x = b.from.x; x <= b.to.x; ++x) {
                place(sim, x, y, material,
                      std::isnan(b.temp) ? catalogue().material(material).paint_temp : b.temp);
            }
        }
    }
    return sim;
}

inline int count_of(const ParticleSimulation& sim, const std::string& name) {
    const MaterialID material = id(name);
    return static_cast<int>(
        std::count_if(sim.get_cells().begin(), sim.get_cells().end(),
                      [&](const Particle& p) { return p.material == material; }));
}

inline const Particle& at(const ParticleSimulation& sim, int x, int y) {
    return sim.get_cells()[static_cast<std::size_t>(y * sim.get_size().x + x)];
}

}  // namespace material_world
