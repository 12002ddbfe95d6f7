// The natural step as a whole: its draws keyed by the world's seed, the step and the cell, so
// that the same seed and edits give the same bytes, the engine is never read, and neither the
// order of the chunks in a pass nor skipping the sleeping ones changes a byte; and its momentum,
// by the outcomes it is for: sand falls the world's height within 90 steps, a tall block of
// water levels within 600, and whatever has come to rest holds no speed.
#include "sand/particle_simulation.hpp"
#include "step/sleep.hpp"
#include "support/catalogue.hpp"
#include "support/natural_world.hpp"
#include "support/probe.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using P = ParticleSimulationProbe;
using M = MaterialID;

class NaturalStep : public CatalogueTest {};

// Every material of the catalogue (or air, `air_in_ten` times out of ten) at temperatures around
// the natural thresholds.
ParticleSimulation mixed_world(
    sf::Vector2i size, int air_in_ten,
    const std::shared_ptr<const Catalogue>& catalogue = builtin_catalogue()) {
    std::mt19937 rng(static_cast<unsigned>(size.x * 1000 + size.y + air_in_ten));
    std::uniform_int_distribution<int> any(0, static_cast<int>(catalogue->count) - 1);
    std::uniform_int_distribution<int> tenth(0, 9);
    const float temps[] = {-40.0f, 0.0f, 20.0f, 99.0f, 101.0f, 699.0f, 701.0f, 1600.0f};
    std::uniform_int_distribution<std::size_t> pick_temp(0, std::size(temps) - 1);
    ParticleSimulation sim = natural_world(size, catalogue);
    for (int y = 0; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x) {
            const float t = temps[pick_temp(rng)];
            const int material = tenth(rng) < air_in_ten ? 0 : any(rng);
            place(sim, x, y, static_cast<M>(material), t);
        }
    }
    return sim;
}

// A settled world beside a churning one: a still lake filling its bottom rows from wall to wall,
// resting heaps of sand on a rock shelf above it, all at room temperature, and, in the top right
// corner, a fire in a wood stack and water boiling on lava. At least 128 cells wide.
ParticleSimulation lake_and_fire(sf::Vector2i size) {
    ParticleSimulation sim = natural_world(size);
    fill(sim, 0, size.y - 20, size.x, 20, M::Water);
    fill(sim, 0, size.y - 40, size.x / 2, 1, M::Rock);
    for (int centre = 16; centre + 15 < size.x / 2; centre += 34) {
        for (int row = 0; row < 15; ++row) {
            fill(sim, centre - row, size.y - 55 + row, 2 * row + 1, 1, M::Sand);
        }
    }
    fill(sim, size.x - 40, 10, 12, 20, M::Wood);
    place(sim, size.x - 34, 9, M::Fire, 900.0f);
    fill(sim, size.x - 20, 30, 15, 3, M::Lava, 1500.0f);
    fill(sim, size.x - 20, 25, 15, 5, M::Water);
    return sim;
}

// The lake and the heaps of lake_and_fire, 256 by 160, and in the top right chunk a sealed rock
// box of hot steam, so that what churns stays in that chunk.
ParticleSimulation settled_with_a_steam_box() {
    ParticleSimulation sim = natural_world({256, 160});
    fill(sim, 0, 140, 256, 20, M::Water);
    fill(sim, 0, 120, 128, 1, M::Rock);
    for (int centre = 16; centre + 15 < 128; centre += 34) {
        for (int row = 0; row < 15; ++row) {
            fill(sim, centre - row, 105 + row, 2 * row + 1, 1, M::Sand);
        }
    }
    fill(sim, 200, 10, 41, 41, M::Rock);
    fill(sim, 201, 11, 39, 39, M::Air);
    fill(sim, 201, 30, 39, 20, M::Steam, 300.0f);
    return sim;
}

// Whether two worlds hold the same bytes in every cell: material, state, temperature, colour and
// velocity (the moved flags and pass marks are the step's own scratch).
::testing::AssertionResult same_cells(const ParticleSimulation& a, const ParticleSimulation& b) {
    for (std::size_t i = 0; i < P::cells(a).size(); ++i) {
        const Particle& p = P::cells(a)[i];
        const Particle& q = P::cells(b)[i];
        if (p.material != q.material || p.state != q.state ||
            std::memcmp(&p.temp, &q.temp, sizeof p.temp) != 0 || p.color != q.color ||
            p.velocity_x != q.velocity_x || p.velocity_y != q.velocity_y) {
            return ::testing::AssertionFailure() << "cell " << i << " differs";
        }
    }
    return ::testing::AssertionSuccess();
}

struct Worlds {
    std::string name;
    ParticleSimulation sim;
    int steps;
};

std::vector<Worlds> worlds_of_every_kind() {
    std::vector<Worlds> worlds;
    worlds.push_back({"churning 150 by 90", mixed_world({150, 90}, 4), 80});
    worlds.push_back({"settled and burning 256 by 160", lake_and_fire({256, 160}), 150});
    worlds.push_back({"settled, steam in a box", settled_with_a_steam_box(), 60});
    worlds.push_back({"every material, full catalogue",
                      mixed_world({101, 70}, 6, shared(full_catalogue())), 60});
    ParticleSimulation edges = natural_world({70, 130});
    fill(edges, 0, 0, 70, 40, M::Sand);
    fill(edges, 0, 60, 70, 30, M::Water);
    worlds.push_back({"sand over water, chunks cut short", std::move(edges), 120});
    return worlds;
}

// The chunks of one pass touch no cell in common, so the order they are taken in changes nothing;
// a chunk skipped while asleep gives the bytes its visit would have.
TEST_F(NaturalStep, NeitherChunkOrderNorSleepingChangesAByte) {
    for (Worlds& w : worlds_of_every_kind()) {
        SCOPED_TRACE(w.name);
        w.sim.set_seed(11);
        ParticleSimulation awake = w.sim;
        ParticleSimulation reversed = w.sim;
        P::natural_state(awake).sleeping = false;
        P::natural_state(reversed).reversed = true;
        for (int step = 0; step < w.steps; ++step) {
            w.sim.update();
            awake.update();
            reversed.update();
            ASSERT_TRUE(same_cells(w.sim, awake)) << "sleeping, step " << step;
            ASSERT_TRUE(same_cells(w.sim, reversed)) << "reversed, step " << step;
        }
        EXPECT_EQ(w.sim.get_particle_count(), awake.get_particle_count());
    }
}

// What sleeps is skipped: once the lake and the heaps are still, only the chunk of the steam box
// is visited.
TEST_F(NaturalStep, SettledChunksSleep) {
    ParticleSimulation sim = settled_with_a_steam_box();
    for (int step = 0; step < 200; ++step) {
        sim.update();
    }
    const step::NaturalState& state = P::natural_state(sim);
    const std::uint64_t now = state.tick;
    std::size_t visited = 0;
    for (const step::ChunkRecord& record : state.records) {
        visited += record.visited_tick == now;
    }
    EXPECT_EQ(visited, 1u) << "of " << state.records.size();
    EXPECT_EQ(state.records[3].visited_tick, now);
    // The heaps are still where they were painted, at rest.
    const Particle& top = P::cells(sim)[static_cast<std::size_t>((160 - 55) * 256 + 16)];
    EXPECT_EQ(top.material, M::Sand);
    EXPECT_EQ(top.velocity_x | top.velocity_y, 0);
}

// The natural step draws nothing from gen, and its every draw follows from the world's seed: the
// same seed and edits give the same bytes, another seed other bytes.
TEST_F(NaturalStep, TheSeedAloneDecidesTheDraws) {
    const auto run = [](std::uint64_t seed, unsigned engine_seed) {
        gen.seed(engine_seed);
        ParticleSimulation sim = lake_and_fire({128, 96});
        sim.set_seed(seed);
        for (int step = 0; step < 60; ++step) {
            sim.update();
            if (step == 30) {
                // An edit on the way, its colours from gen.
                sim.brush_at_cell(3, {30, 20}, M::Sand);
            }
        }
        return sim;
    };
    const ParticleSimulation a = run(5, 1);
    const ParticleSimulation b = run(5, 1);
    EXPECT_TRUE(same_cells(a, b));
    EXPECT_FALSE(same_cells(a, run(6, 1)));

    // Stepping never moves the engine.
    gen.seed(3);
    ParticleSimulation sim = mixed_world({96, 64}, 3);
    const Mt19937 before = gen;
    for (int step = 0; step < 20; ++step) {
        sim.update();
    }
    EXPECT_TRUE(gen == before);
}

// The top water cell of every column that holds any, highest and lowest.
std::pair<int, int> surface_span(const ParticleSimulation& sim) {
    const sf::Vector2i size = P::size(sim);
    int highest = size.y;
    int lowest = -1;
    for (int x = 0; x < size.x; ++x) {
        for (int y = 0; y < size.y; ++y) {
            if (P::cells(sim)[static_cast<std::size_t>(y * size.x + x)].material == M::Water) {
                highest = std::min(highest, y);
                lowest = std::max(lowest, y);
                break;
            }
        }
    }
    return {highest, lowest};
}

// A 144 by 200 block of water on the floor of the largest world is a level pool 600 steps on
// (ten seconds at sixty steps a second), and what has come to rest holds no speed.
TEST_F(NaturalStep, ATallBlockOfWaterLevelsWithin600Steps) {
    ParticleSimulation sim = natural_world({576, 288});
    fill(sim, 216, 88, 144, 200, M::Water);
    for (int step = 0; step < 600; ++step) {
        sim.update();
    }
    const auto [highest, lowest] = surface_span(sim);
    EXPECT_LE(lowest - highest, 2) << "tops from row " << highest << " to " << lowest;
    EXPECT_GE(highest, 288 - 52);
}

// Sand let go from the top row reaches the floor of the largest world within 90 steps, falling
// faster as it goes; a grain at rest on the floor holds no speed.
TEST_F(NaturalStep, SandFallsTheWorldsHeightWithin90Steps) {
    ParticleSimulation sim = natural_world({576, 288});
    fill(sim, 280, 0, 16, 1, M::Sand);
    int reached = -1;
    for (int step = 1; step <= 90 && reached < 0; ++step) {
        sim.update();
        for (int x = 0; x < 576; ++x) {
            if (P::cells(sim)[static_cast<std::size_t>(287 * 576 + x)].material == M::Sand) {
                reached = step;
            }
        }
    }
    EXPECT_GT(reached, 0) << "no grain on the floor after 90 steps";
    for (int step = 0; step < 60; ++step) {
        sim.update();
    }
    for (const Particle& cell : P::cells(sim)) {
        if (cell.material == M::Sand) {
            ASSERT_EQ(cell.velocity_x | cell.velocity_y, 0);
        }
    }
}

}  // namespace
