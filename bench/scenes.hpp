#pragma once
// The scenes the benchmarks time, built the same way at every grid size so that the cost per cell
// can be compared across sizes.
#include "sand/particle_simulation.hpp"
#include "support/probe.hpp"

#include <algorithm>
#include <cstddef>
#include <random>

namespace scenes {

inline void register_catalogue() {
    register_material_behaviors();
    register_materials();
}

// The grids measured: the program's own, the largest a window can hold (81 times its cells), and
// two more, 16 and 256 times its cells.
inline sf::Vector2i grid_size(int index) {
    static const sf::Vector2i sizes[] = {{64, 32}, {256, 128}, {576, 288}, {1024, 512}};
    return sizes[index];
}

// Nothing but air: the cost of the sweep itself.
inline ParticleSimulation empty(sf::Vector2i size) {
    return ParticleSimulation(size);
}

// The lower half packed with sand: every grain rests on another or on the floor, so the pile
// stays exactly as it is however many steps run.
inline ParticleSimulation settled_sand(sf::Vector2i size) {
    ParticleSimulation sim(size);
    for (int y = size.y / 2; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x) {
            place(sim, x, y, MaterialID::Sand);
        }
    }
    return sim;
}

// A still lake and resting heaps at room temperature: the left half of the lower quarter water
// in whole rows up to a rock wall, the right half sand, and on the sand heaps whose every grain
// rests on three below it. Under the natural rules nothing in it can move again.
inline ParticleSimulation settled_lake(sf::Vector2i size) {
    ParticleSimulation sim(size);
    const int top = size.y - size.y / 4;
    for (int y = top; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x) {
            const bool wall = x == size.x / 2;
            place(sim, x, y,
                  wall             ? MaterialID::Rock
                  : x < size.x / 2 ? MaterialID::Water
                                   : MaterialID::Sand);
        }
    }
    const int rows = std::max(1, size.y / 8);
    for (int centre = size.x / 2 + rows + 1; centre + rows < size.x; centre += 2 * rows + 2) {
        for (int row = 0; row < rows; ++row) {
            for (int x = centre - row; x <= centre + row; ++x) {
                place(sim, x, top - rows + row, MaterialID::Sand);
            }
        }
    }
    return sim;
}

// Every cell drawn independently from the given materials (air among them), each with its own
// temperature. A fixed seed makes the mix the same on every run.
template <std::size_t N>
ParticleSimulation random_mix(sf::Vector2i size, const MaterialID (&mix)[N],
                              const float (&temps)[N]) {
    ParticleSimulation sim(size);
    std::mt19937 rng(1234);
    std::uniform_int_distribution<std::size_t> pick(0, N - 1);
    for (int y = 0; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x) {
            const std::size_t k = pick(rng);
            place(sim, x, y, mix[k], temps[k]);
        }
    }
    return sim;
}

// A quarter each of air, sand, water and steam: grains fall, water spreads and steam rises
// through everything, so nearly every visit moves something.
inline ParticleSimulation churning(sf::Vector2i size) {
    static const MaterialID mix[] = {MaterialID::Air, MaterialID::Sand, MaterialID::Water,
                                     MaterialID::Steam};
    static const float temps[] = {20.0f, 20.0f, 20.0f, 50.0f};
    return random_mix(size, mix, temps);
}

// Lava beside rock, water and ice, with a little air: lava cools into rock, rock near lava melts,
// water boils and freezes, ice melts, so phase changes and new colours run throughout.
inline ParticleSimulation hot(sf::Vector2i size) {
    static const MaterialID mix[] = {MaterialID::Air,  MaterialID::Lava,  MaterialID::Lava,
                                     MaterialID::Rock, MaterialID::Water, MaterialID::Ice};
    static const float temps[] = {20.0f, 1400.0f, 1400.0f, 690.0f, 95.0f, -5.0f};
    return random_mix(size, mix, temps);
}

// Every material at once, air among them, each at the temperature the brush paints it at: every
// mechanism runs somewhere, and most particles act in the newer materials' pass.
inline ParticleSimulation every_material(sf::Vector2i size) {
    ParticleSimulation sim(size);
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(MaterialID::COUNT) - 1);
    for (int y = 0; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x) {
            const MaterialID material = static_cast<MaterialID>(pick(rng));
            place(sim, x, y, material, materials[material].paint_temp);
        }
    }
    return sim;
}

// Every material again, as a player paints them: the world tiled with 5 by 5 patches, each of one
// material (air among them) drawn at random. The same mechanisms run as in every_material, but
// neighbours mostly share a material, as they do in a painted world.
inline ParticleSimulation every_material_painted(sf::Vector2i size) {
    ParticleSimulation sim(size);
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(MaterialID::COUNT) - 1);
    constexpr int patch = 5;
    for (int top = 0; top < size.y; top += patch) {
        for (int left = 0; left < size.x; left += patch) {
            const MaterialID material = static_cast<MaterialID>(pick(rng));
            for (int y = top; y < std::min(top + patch, size.y); ++y) {
                for (int x = left; x < std::min(left + patch, size.x); ++x) {
                    place(sim, x, y, material, materials[material].paint_temp);
                }
            }
        }
    }
    return sim;
}

// A forest fire: the lower half wood, every piece of it burning, and fire in half the cells above.
inline ParticleSimulation large_fire(sf::Vector2i size) {
    ParticleSimulation sim(size);
    std::mt19937 rng(1234);
    std::bernoulli_distribution half(0.5);
    for (int y = 0; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x) {
            if (y >= size.y / 2) {
                place(sim, x, y, MaterialID::Wood, 600.0f);
                ParticleSimulationProbe::cell(sim, x, y).state =
                    sim.get_catalogue().traits[MaterialID::Wood].burn_steps;
            } else if (half(rng)) {
                place(sim, x, y, MaterialID::Fire, materials[MaterialID::Fire].paint_temp);
            }
        }
    }
    return sim;
}

// Cloners filling the world with water: a row of them across the top, each already holding
// water, above a world three quarters full of it. Every cloner pours into the air around it at
// every step, the water falls and spreads, and the world fills up.
inline ParticleSimulation cloners_filling(sf::Vector2i size) {
    ParticleSimulation sim(size);
    for (int y = size.y / 4; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x) {
            place(sim, x, y, MaterialID::Water);
        }
    }
    for (int x = 2; x < size.x; x += 8) {
        place(sim, x, 2, MaterialID::Cloner);
        ParticleSimulationProbe::cell(sim, x, 2).state =
            static_cast<std::uint8_t>(static_cast<unsigned>(MaterialID::Water) + 1);
    }
    return sim;
}

}  // namespace scenes
