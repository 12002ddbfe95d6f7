#include "random/distributions.hpp"
#include "rules/rules.hpp"
#include "sand/particle_simulation.hpp"
#include "sand/world.hpp"
#include "step/step_tables.hpp"
#include "support/catalogue.hpp"
#include "support/probe.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

using P = ParticleSimulationProbe;
using M = MaterialID;
using V = sf::Vector2i;

class Sweep : public CatalogueTest {};

TEST_F(Sweep, AllAirGridChangesNothingAndDrawsNoRandomNumber) {
    ParticleSimulation sim({64, 32});
    P::cell(sim, 5, 5).moved = true;
    P::cell(sim, 63, 0).moved = true;
    P::cell(sim, 7, 7).temp = 1234.0f;  // air keeps whatever it stores
    gen.seed(11);
    const Mt19937 before = gen;

    sim.update();

    EXPECT_EQ(gen, before);
    for (const Particle& p : P::cells(sim)) {
        ASSERT_EQ(p.material, M::Air);
        ASSERT_FALSE(p.moved);
        ASSERT_EQ(p.color, sf::Color(0, 0, 0, 255));
    }
    EXPECT_EQ(P::cell(sim, 7, 7).temp, 1234.0f);
    EXPECT_EQ(P::cell(sim, 8, 7).temp, 20.0f);
}

TEST_F(Sweep, HeatFollowsTheSweepOrderSideBySideAndStacked) {
    {
        ParticleSimulation sim({8, 8});
        place(sim, 3, 4, M::Rock, 0.0f);
        place(sim, 4, 4, M::Rock, 100.0f);
        sim.update();
        EXPECT_EQ(P::cell(sim, 3, 4).temp, 10.0f);
        EXPECT_EQ(P::cell(sim, 4, 4).temp, 91.0f);
    }
    {
        ParticleSimulation sim({8, 8});
        place(sim, 3, 5, M::Rock, 0.0f);  // below: visited first
        place(sim, 3, 4, M::Rock, 100.0f);
        sim.update();
        EXPECT_EQ(P::cell(sim, 3, 5).temp, 10.0f);
        EXPECT_EQ(P::cell(sim, 3, 4).temp, 91.0f);
    }
}

TEST_F(Sweep, LoneSolidWithoutTransitionLeavesTheGridUnchanged) {
    ParticleSimulation sim({5, 5});
    place(sim, 2, 2, M::Rock, 300.0f);
    P::cell(sim, 2, 2).color = sf::Color(120, 130, 125);
    const std::vector<Particle> before = P::cells(sim);
    for (int step = 0; step < 3; ++step) {
        sim.update();
    }
    const std::vector<Particle>& after = P::cells(sim);
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].material, before[i].material);
        EXPECT_EQ(after[i].temp, before[i].temp);
        EXPECT_EQ(after[i].color, before[i].color);
        EXPECT_FALSE(after[i].moved);
    }
}

// Column 0 holds steam at the bottom with air above it; column 1 is hot rock. When the steam
// rises it is visited a second time one row up, which shows in its temperature, but it does not
// rise again.
TEST_F(Sweep, RisingGasIsVisitedTwiceButMovesOnce) {
    int rose = 0;
    int stayed = 0;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        gen.seed(seed);
        ParticleSimulation sim({2, 3});
        place(sim, 0, 2, M::Steam, 50.0f);
        for (int y = 0; y < 3; ++y) {
            place(sim, 1, y, M::Rock, 100.0f);
        }
        sim.update();
        if (P::cell(sim, 0, 1).material == M::Steam) {
            ++rose;
            // First visit: 50 + 5 + 5 = 60. The rock beside its old cell then reads 60 and cools
            // to 96. Second visit from 60: rock 100 above right, rock 100 right, rock 96 below
            // right.
            EXPECT_EQ(P::cell(sim, 1, 2).temp, 96.0f);
            EXPECT_FLOAT_EQ(P::cell(sim, 0, 1).temp, 71.6f);
            EXPECT_TRUE(P::cell(sim, 0, 1).moved);
            EXPECT_TRUE(P::cell(sim, 0, 2).moved);
            EXPECT_EQ(P::cell(sim, 0, 2).material, M::Air);
            EXPECT_EQ(P::cell(sim, 0, 0).material, M::Air);
            EXPECT_FALSE(P::cell(sim, 0, 0).moved);
            for (int y = 0; y < 3; ++y) {
                EXPECT_FALSE(P::cell(sim, 1, y).moved);
            }
        } else {
            ++stayed;
            ASSERT_EQ(P::cell(sim, 0, 2).material, M::Steam);
            EXPECT_EQ(P::cell(sim, 0, 2).temp, 60.0f);
            EXPECT_FALSE(P::cell(sim, 0, 2).moved);
        }
    }
    EXPECT_GT(rose, 0);
    EXPECT_GT(stayed, 0);
}

// Water on the bottom row beside steam: when it moves right it is visited again at its new
// position, while the steam, carried back to a position already passed, gets no visit at all.
TEST_F(Sweep, SweepVisitsPositionsNotParticles) {
    int moved_right = 0;
    int stayed = 0;
    for (unsigned seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        gen.seed(seed);
        ParticleSimulation sim({2, 1});
        place(sim, 0, 0, M::Water, 50.0f);
        place(sim, 1, 0, M::Steam, 10.0f);
        sim.update();
        if (P::cell(sim, 1, 0).material == M::Water) {
            ++moved_right;
            EXPECT_FLOAT_EQ(P::cell(sim, 1, 0).temp, 42.4f);  // 50 -> 46 -> 46 - 3.6
            EXPECT_EQ(P::cell(sim, 0, 0).material, M::Steam);
            EXPECT_EQ(P::cell(sim, 0, 0).temp, 10.0f);
        } else {
            ++stayed;
            EXPECT_EQ(P::cell(sim, 0, 0).temp, 46.0f);
            EXPECT_FLOAT_EQ(P::cell(sim, 1, 0).temp, 13.6f);
        }
    }
    EXPECT_GT(moved_right, 0);
    EXPECT_GT(stayed, 0);
}

TEST_F(Sweep, UpdateClearsMovedFlagsFromThePreviousStep) {
    ParticleSimulation sim({4, 4});
    place(sim, 1, 3, M::Rock);
    P::cell(sim, 1, 3).moved = true;
    P::cell(sim, 2, 0).moved = true;
    sim.update();
    for (const Particle& p : P::cells(sim)) {
        EXPECT_FALSE(p.moved);
    }
}

class Heat : public CatalogueTest {
protected:
    ParticleSimulation sim{{3, 3}};

    // Runs the exchange for the centre cell with its visit's copy, as the sweep would.
    Particle exchange_centre() {
        Particle copy = P::cell(sim, 1, 1);
        const Neighbors around = P::get_surroundings(sim, {1, 1});
        P::update_temp(sim, copy, P::get_index(sim, {1, 1}), around);
        return copy;
    }
    void surround(M material, float temp) {
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 3; ++x) {
                if (x != 1 || y != 1) {
                    place(sim, x, y, material, temp);
                }
            }
        }
    }
};

TEST_F(Heat, EachNonAirNeighbourTakesATenthOfTheDifference) {
    place(sim, 1, 1, M::Rock, 20.0f);
    surround(M::Rock, 30.0f);
    const Particle copy = exchange_centre();
    EXPECT_EQ(P::cell(sim, 1, 1).temp, 28.0f);
    EXPECT_EQ(copy.temp, 20.0f);  // the copy keeps the start-of-visit temperature
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            if (x != 1 || y != 1) {
                EXPECT_EQ(P::cell(sim, x, y).temp, 30.0f);  // one-sided
            }
        }
    }

    surround(M::Air, -200.0f);  // air never gives or takes heat, whatever it stores
    place(sim, 2, 1, M::Water, 30.0f);
    place(sim, 1, 1, M::Rock, 20.0f);
    exchange_centre();
    EXPECT_EQ(P::cell(sim, 1, 1).temp, 21.0f);

    place(sim, 2, 1, M::Air, 4000.0f);
    place(sim, 1, 1, M::Sand, 37.25f);
    exchange_centre();
    EXPECT_EQ(P::cell(sim, 1, 1).temp, 37.25f);
}

TEST_F(Heat, StoredTemperatureIsClampedAtBothEnds) {
    struct Case {
        float own;
        M around;
        float around_temp;
        float expected;
    };
    const Case cases[] = {
        {5003.0f, M::Air, 20.0f, 5000.0f},     // no contribution, clamped anyway
        {-280.0f, M::Air, 20.0f, -273.0f},     //
        {4999.0f, M::Rock, 5004.0f, 5000.0f},  // 4999 + 8 * 0.5
        {-272.0f, M::Rock, -278.0f, -273.0f},  // -272 - 8 * 0.6
        {5000.0f, M::Rock, 5000.0f, 5000.0f},  // the bounds themselves are kept
        {-273.0f, M::Rock, -273.0f, -273.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.own);
        surround(c.around, c.around_temp);
        place(sim, 1, 1, M::Glass, c.own);
        exchange_centre();
        EXPECT_EQ(P::cell(sim, 1, 1).temp, c.expected);
    }
}

class Phase : public CatalogueTest {};

// A 1 x 1 grid: the particle has no neighbours and nowhere to go, so one step is exactly its
// phase test at its own temperature.
TEST_F(Phase, EveryTransitionAndEveryExactThreshold) {
    struct Case {
        M from;
        float t;
        M to;
        float after;
    };
    const Case cases[] = {
        {M::Rock, 700.5f, M::Lava, 705.5f},
        {M::Lava, 698.5f, M::Rock, 693.5f},
        {M::Lava, 20.0f, M::Rock, 15.0f},
        {M::Sand, 1701.0f, M::MoltenGlass, 1706.0f},
        {M::Sand, 4999.0f, M::MoltenGlass, 5004.0f},  // left unclamped until the next exchange
        {M::MoltenGlass, 1498.0f, M::Glass, 1493.0f},
        {M::Glass, 1500.5f, M::MoltenGlass, 1505.5f},
        {M::Water, 100.5f, M::Steam, 105.5f},
        {M::Water, -0.5f, M::Ice, -5.5f},
        {M::Ice, 20.0f, M::Water, 25.0f},
        {M::Steam, -0.5f, M::Water, -5.5f},
        // Exactly on a threshold, or on the side of it that does not change:
        {M::Rock, 700.0f, M::Rock, 700.0f},
        {M::Rock, -200.0f, M::Rock, -200.0f},  // its "none" lower threshold never fires
        {M::Lava, 699.0f, M::Lava, 699.0f},
        {M::Lava, 705.5f, M::Lava, 705.5f},
        {M::Sand, 1700.0f, M::Sand, 1700.0f},
        {M::MoltenGlass, 1499.0f, M::MoltenGlass, 1499.0f},
        {M::MoltenGlass, 1706.0f, M::MoltenGlass, 1706.0f},
        {M::Glass, 1500.0f, M::Glass, 1500.0f},
        {M::Water, 100.0f, M::Water, 100.0f},
        {M::Water, 0.0f, M::Water, 0.0f},
        {M::Ice, 1.0f, M::Ice, 1.0f},
        {M::Steam, 0.0f, M::Steam, 0.0f},
        {M::Steam, 4000.0f, M::Steam, 4000.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.from) << " at " << c.t);
        ParticleSimulation sim({1, 1});
        place(sim, 0, 0, c.from, c.t);
        const sf::Color old_color(1, 2, 3);
        P::cell(sim, 0, 0).color = old_color;
        gen.seed(77);
        sim.update();
        const Particle& p = P::cell(sim, 0, 0);
        EXPECT_EQ(p.material, c.to);
        EXPECT_EQ(p.temp, c.after);
        EXPECT_FALSE(p.moved);
        if (c.to != c.from) {
            gen.seed(77);  // the new colour is the visit's first draw
            EXPECT_EQ(p.color, random_color(c.to));
        } else {
            EXPECT_EQ(p.color, old_color);
        }
    }
    ParticleSimulation sim({1, 1});
    place(sim, 0, 0, M::Sand, 4999.0f);
    sim.update();
    sim.update();
    EXPECT_EQ(P::cell(sim, 0, 0).material, M::MoltenGlass);
    EXPECT_EQ(P::cell(sim, 0, 0).temp, 5000.0f);
}

// The thresholds are tested against the temperature the particle had when its visit began, and a
// change overwrites what this visit's heat exchange wrote.
TEST_F(Phase, UsesTheStartOfVisitTemperature) {
    ParticleSimulation sim({2, 1});
    place(sim, 0, 0, M::Water, 99.0f);
    place(sim, 1, 0, M::Glass, 200.0f);
    P::update_particle(sim, {0, 0});
    EXPECT_EQ(P::cell(sim, 0, 0).material, M::Water);  // exchanged to 109.1, still water
    EXPECT_FLOAT_EQ(P::cell(sim, 0, 0).temp, 109.1f);
    P::update_particle(sim, {0, 0});
    EXPECT_EQ(P::cell(sim, 0, 0).material, M::Steam);
    EXPECT_FLOAT_EQ(P::cell(sim, 0, 0).temp, 114.1f);

    place(sim, 0, 0, M::Water, 100.5f);
    place(sim, 1, 0, M::Glass, 0.0f);
    P::update_particle(sim, {0, 0});
    EXPECT_EQ(P::cell(sim, 0, 0).material, M::Steam);
    EXPECT_EQ(P::cell(sim, 0, 0).temp, 105.5f);  // not the exchanged 90.45
}

TEST_F(Phase, NoChangeWritesNothingAndAChangeKeepsTheMovedFlag) {
    ParticleSimulation sim({1, 1});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const M material :
         {M::Rock, M::Lava, M::Sand, M::MoltenGlass, M::Glass, M::Water, M::Ice, M::Steam}) {
        SCOPED_TRACE(static_cast<int>(material));
        place(sim, 0, 0, material, 55.0f);  // the grid cell, as heat exchange left it
        Particle copy = P::cell(sim, 0, 0);
        copy.temp = nan;
        gen.seed(5);
        const Mt19937 before = gen;
        P::update_material(sim, copy, 0);
        EXPECT_EQ(copy.material, material);
        EXPECT_TRUE(std::isnan(copy.temp));
        EXPECT_EQ(P::cell(sim, 0, 0).material, material);
        EXPECT_EQ(P::cell(sim, 0, 0).temp, 55.0f);
        EXPECT_EQ(gen, before);
    }

    place(sim, 0, 0, M::Water, 150.0f);
    P::cell(sim, 0, 0).moved = true;
    Particle copy = P::cell(sim, 0, 0);
    P::cell(sim, 0, 0).temp = 140.0f;  // what heat exchange wrote
    P::update_material(sim, copy, 0);
    EXPECT_EQ(P::cell(sim, 0, 0).material, M::Steam);
    EXPECT_EQ(P::cell(sim, 0, 0).temp, 155.0f);
    EXPECT_TRUE(P::cell(sim, 0, 0).moved);
    EXPECT_EQ(copy.material, M::Steam);  // movement goes on with the changed copy
}

// No registered material can cross both thresholds in one visit; should a table allow it, the
// lower one wins and the two pushes cancel.
TEST_F(Phase, WhenBothThresholdsFireTheLowerWins) {
    Catalogue crossed = *builtin_catalogue();
    crossed.materials[M::Water].state_change_high_temp = 10.0f;
    crossed.materials[M::Water].state_change_low_temp = 50.0f;
    ParticleSimulation sim({1, 1}, shared(crossed));
    place(sim, 0, 0, M::Water, 20.0f);
    Particle copy = P::cell(sim, 0, 0);
    P::update_material(sim, copy, 0);
    EXPECT_EQ(P::cell(sim, 0, 0).material, M::Ice);
    EXPECT_EQ(P::cell(sim, 0, 0).temp, 20.0f);
}

// A fixed seed, a painted scene of several materials, hot and cold, and many steps: a second run
// from the same seed must reach exactly the same grid.
std::vector<Particle> run_scene(unsigned seed, int steps) {
    gen.seed(seed);
    ParticleSimulation sim({64, 32});
    sim.brush(9, {100, 40}, M::Sand);
    sim.brush(7, {300, 20}, M::Water);
    sim.brush(5, {450, 260}, M::Steam);
    sim.brush(11, {250, 270}, M::Rock);
    sim.brush(3, {250, 150}, M::Rock);
    for (int x = 20; x < 40; ++x) {
        for (int y = 29; y < 32; ++y) {
            place(sim, x, y, M::Lava, 1600.0f);  // hot: sets the water above boiling
        }
    }
    for (int x = 44; x < 52; ++x) {
        place(sim, x, 31, M::Ice, -150.0f);  // cold
    }
    sim.brush(5, {200, 100}, M::Water);
    for (int step = 0; step < steps; ++step) {
        sim.update();
    }
    return P::cells(sim);
}

class Determinism : public CatalogueTest {};

TEST_F(Determinism, SameSeedSameGrid) {
    const std::vector<Particle> first = run_scene(2024, 200);
    const std::vector<Particle> second = run_scene(2024, 200);
    const std::vector<Particle> start = run_scene(2024, 0);
    const std::vector<Particle> other = run_scene(2025, 200);
    ASSERT_EQ(first.size(), second.size());
    std::size_t differ_from_start = 0;
    std::size_t differ_from_other = 0;
    for (std::size_t i = 0; i < first.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(first[i].material, second[i].material);
        ASSERT_EQ(first[i].temp, second[i].temp);
        ASSERT_EQ(first[i].color, second[i].color);
        ASSERT_EQ(first[i].moved, second[i].moved);
        differ_from_start += first[i].material != start[i].material;
        differ_from_other += first[i].material != other[i].material ||
                             first[i].temp != other[i].temp || first[i].color != other[i].color;
    }
    // The scene really evolved, and a different seed would have shown in the comparison.
    EXPECT_GT(differ_from_start, 50u);
    EXPECT_GT(differ_from_other, 0u);
    // Water boiled on the lava, so phase changes and their colour draws are part of the run.
    const auto steam = [](const std::vector<Particle>& cells) {
        std::size_t n = 0;
        for (const Particle& p : cells) {
            n += p.material == M::Steam;
        }
        return n;
    };
    EXPECT_GT(steam(first), steam(start));
}

// A digest of every field of every cell and of where gen stands afterwards: two runs that differ
// in any bit of any cell, or in the number of values drawn, give different digests.
std::uint64_t fingerprint(const ParticleSimulation& sim) {
    std::uint64_t hash = 14695981039346656037ull;
    const auto mix = [&hash](std::uint32_t value) {
        for (int byte = 0; byte < 4; ++byte) {
            hash = (hash ^ ((value >> (8 * byte)) & 0xffu)) * 1099511628211ull;
        }
    };
    for (const Particle& p : P::cells(sim)) {
        std::uint32_t temp_bits = 0;
        std::memcpy(&temp_bits, &p.temp, sizeof temp_bits);
        mix(static_cast<std::uint32_t>(p.material));
        mix(temp_bits);
        mix(p.color.toInteger());
        mix(p.moved);
    }
    mix(static_cast<std::uint32_t>(gen()));
    return hash;
}

// Every material at a spread of temperatures on a grid of odd size, so that borders, corners,
// every phase change and every kind of move take part: the classic ones, or the first
// `material_count` of the catalogue.
std::uint64_t run_mixed_scene(sf::Vector2i size, unsigned seed, int steps,
                              std::size_t material_count = classic_material_count) {
    // Drawn with the program's own draws, which are libstdc++'s, so that every standard library
    // builds the world the grids were recorded from.
    Mt19937 scene_rng(seed);
    const int last = static_cast<int>(material_count) - 1;
    ParticleSimulation sim(size);
    for (int y = 0; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x) {
            // Drawn one at a time: the order in which a call's arguments are worked out differs
            // between compilers, and the recorded grids come from the temperature drawn first.
            const float t = uniform_float(scene_rng, -300.0f, 2500.0f);
            const auto material = static_cast<MaterialID>(uniform_int(scene_rng, 0, last));
            place(sim, x, y, material, t);
        }
    }
    gen.seed(seed);
    for (int step = 0; step < steps; ++step) {
        sim.update();
    }
    return fingerprint(sim);
}

// The step visits cells away from the edges its own faster way, and sorts each row by material
// for the newer materials' pass. Every step of it must leave each cell and gen exactly as the
// plain form does, row by row the pass as written and then the plain visit, one cell at a time:
// a mix of every material near its thresholds, on grids whose rows are short and long, over
// enough steps for phase changes, rising gases and cells visited twice to happen.
// Steps a world of `size`, every cell a material drawn from the whole catalogue (or air,
// `air_in_ten` times out of ten), with the program's step and with the plain visits, and holds them
// to each other cell by cell and word by word of gen after every step.
void expect_steps_match_plain_visits(
    sf::Vector2i size, int air_in_ten, int steps,
    const std::shared_ptr<const Catalogue>& catalogue = builtin_catalogue()) {
    SCOPED_TRACE(testing::Message() << size.x << "x" << size.y << ", air " << air_in_ten);
    std::mt19937 scene_rng(static_cast<unsigned>(size.x * 1000 + size.y + air_in_ten));
    std::uniform_int_distribution<int> any(0, static_cast<int>(catalogue->count) - 1);
    std::uniform_int_distribution<int> tenth(0, 9);
    const auto pick = [&](std::mt19937& rng) { return tenth(rng) < air_in_ten ? 0 : any(rng); };
    // Around the thresholds: 0, 1, 100, 699, 700, 1499, 1500 and 1700 degrees.
    const float temps[] = {-20.0f, 0.5f,   3.0f,    98.0f,   101.0f,
                           698.0f, 701.0f, 1498.0f, 1501.0f, 1702.0f};
    std::uniform_int_distribution<int> pick_temp(0, 9);
    ParticleSimulation fast(size, catalogue);
    for (int y = 0; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x) {
            // One draw at a time, so that every compiler builds the same world.
            const float t = temps[pick_temp(scene_rng)];
            const auto material = static_cast<MaterialID>(pick(scene_rng));
            place(fast, x, y, material, t);
        }
    }
    ParticleSimulation plain = fast;
    Mt19937 plain_gen(77);
    gen.seed(77);
    for (int step = 0; step < steps; ++step) {
        fast.update();
        const Mt19937 fast_gen = gen;
        gen = plain_gen;
        for (int y = 0; y < size.y; ++y) {
            for (int x = 0; x < size.x; ++x) {
                P::cell(plain, x, y).moved = false;
            }
        }
        for (int y = size.y - 1; y >= 0; --y) {
            P::update_specials_plain(plain, y);
            for (int x = 0; x < size.x; ++x) {
                P::update_particle(plain, {x, y});
            }
        }
        plain_gen = gen;
        gen = fast_gen;
        ASSERT_TRUE(gen == plain_gen) << "step " << step;
        for (std::size_t i = 0; i < P::cells(fast).size(); ++i) {
            const Particle& a = P::cells(fast)[i];
            const Particle& b = P::cells(plain)[i];
            ASSERT_TRUE(a.material == b.material && float_bits(a.temp) == float_bits(b.temp) &&
                        a.color == b.color && a.moved == b.moved && a.state == b.state)
                << "step " << step << ", cell " << i;
        }
    }
}

TEST_F(Determinism, StepsMatchPlainVisitsCellByCell) {
    struct Case {
        sf::Vector2i size;
        // Out of ten cells, how many are air rather than a material drawn from all of them:
        // sparse worlds have long runs of air.
        int air_in_ten;
    };
    const Case cases[] = {{{3, 3}, 0},    {{4, 7}, 0},    {{64, 32}, 0},
                          {{101, 37}, 0}, {{101, 37}, 8}, {{64, 32}, 9}};
    for (const Case& c : cases) {
        expect_steps_match_plain_visits(c.size, c.air_in_ten, 60);
    }
}

// A catalogue of 255 materials, every one of them in the world: the materials past the step's own
// codes take the bounds-checked visit, and the world steps exactly as the plain visits do.
TEST_F(Determinism, AFullCatalogueStepsAsThePlainVisits) {
    const std::shared_ptr<const Catalogue> full = shared(full_catalogue());
    ASSERT_EQ(full->count, material_capacity);
    ASSERT_TRUE(step_tables_for(full)->wide_by_phase_change);
    expect_steps_match_plain_visits({101, 37}, 0, 40, full);
    expect_steps_match_plain_visits({64, 32}, 7, 40, full);

    // Water boils into a wide material in a world that held none: the row's sweep knows to
    // expect one.
    ParticleSimulation sim({8, 3}, full);
    for (int x = 0; x < 8; ++x) {
        place(sim, x, 1, M::Water, 150.0f);
    }
    sim.update();
    int wide = 0;
    for (const Particle& cell : P::cells(sim)) {
        wide += is_wide(cell.material) ? 1 : 0;
    }
    EXPECT_EQ(wide, 8);
}

// A step handed an engine takes every draw from it, the newer materials' pass and the colours of
// what it makes included, and leaves gen alone: it goes as a step of gen from the same state does.
TEST_F(Determinism, AStepDrawsOnlyFromTheEngineItIsHanded) {
    for (const Rules rules : {Rules::Classic, Rules::Natural}) {
        SCOPED_TRACE(rules_name(rules));
        std::mt19937 scene_rng(21);
        std::uniform_int_distribution<int> any(0, static_cast<int>(builtin_catalogue()->count) - 1);
        std::uniform_real_distribution<float> temp(-50.0f, 1800.0f);
        ParticleSimulation handed({48, 24});
        handed.set_rules(rules);
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 48; ++x) {
                const float t = temp(scene_rng);
                place(handed, x, y, static_cast<M>(any(scene_rng)), t);
            }
        }
        ParticleSimulation stepped_by_gen = handed;
        gen.seed(5);
        const Mt19937 untouched = gen;
        Mt19937 engine(9);
        for (int step = 0; step < 30; ++step) {
            handed.update(engine);
        }
        EXPECT_TRUE(gen == untouched);
        gen.seed(9);
        for (int step = 0; step < 30; ++step) {
            stepped_by_gen.update();
        }
        EXPECT_TRUE(gen == engine);
        for (std::size_t i = 0; i < P::cells(handed).size(); ++i) {
            const Particle& a = P::cells(handed)[i];
            const Particle& b = P::cells(stepped_by_gen)[i];
            ASSERT_TRUE(a.material == b.material && float_bits(a.temp) == float_bits(b.temp) &&
                        a.color == b.color && a.state == b.state && a.moved == b.moved)
                << "cell " << i;
        }
    }
}

// The exact outcome of seeded runs, recorded from the plain, one-cell-at-a-time form of the step,
// whose moves are drawn through std::discrete_distribution itself.
// A faster step must reach the very same grids and leave gen at the very same place.
TEST_F(Determinism, SeededRunsReachTheRecordedGrids) {
    EXPECT_EQ(run_mixed_scene({64, 32}, 11, 150), 7608972633939853041ull);
    EXPECT_EQ(run_mixed_scene({37, 23}, 12, 150), 1042942551501796733ull);
    EXPECT_EQ(run_mixed_scene({1, 9}, 13, 40), 909134844648048913ull);
    EXPECT_EQ(run_mixed_scene({9, 1}, 14, 40), 16151473327161926729ull);
}

// The same with the newer materials too, so that the chances of burning, reacting, sprouting and
// cloning are rolled, and paint colours are drawn for them: every material up to the drain, the
// last one when these grids were recorded, so that a material added to the catalogue later leaves
// them as they are.
TEST_F(Determinism, SeededRunsOfEveryMaterialReachTheRecordedGrids) {
    const std::size_t every = static_cast<std::size_t>(MaterialID::Drain) + 1;
    ASSERT_LE(every, builtin_catalogue()->count);
    EXPECT_EQ(run_mixed_scene({64, 32}, 21, 150, every), 17276382455413512483ull);
    EXPECT_EQ(run_mixed_scene({37, 23}, 22, 150, every), 3801637372604750006ull);
}

}  // namespace
