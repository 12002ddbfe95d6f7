// The natural rules' outcomes, each on the world that shows it, headless and seeded: a pool
// finds its level without drifting, hot things cool into the room, steam rains, lava under water
// crusts, and a natural world runs the same from its seed and from its saved file.
#include "geometry/cell_mask.hpp"
#include "persistence/scene_format.hpp"
#include "sand/particle_simulation.hpp"
#include "sand/world.hpp"
#include "support/catalogue.hpp"
#include "support/natural_world.hpp"
#include "support/probe.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <utility>
#include <vector>

namespace {

using P = ParticleSimulationProbe;
using M = MaterialID;

class NaturalRules : public CatalogueTest {};

void run(ParticleSimulation& sim, int steps) {
    for (int step = 0; step < steps; ++step) {
        sim.update();
    }
}

// How many cells of `material` rows y0 to y1 hold.
int count_in_rows(const ParticleSimulation& sim, M material, int y0, int y1) {
    const sf::Vector2i size = P::size(sim);
    int count = 0;
    for (int y = y0; y <= y1; ++y) {
        for (int x = 0; x < size.x; ++x) {
            count += P::cells(sim)[static_cast<std::size_t>(y * size.x + x)].material == material;
        }
    }
    return count;
}

int count_of(const ParticleSimulation& sim, M material) {
    return count_in_rows(sim, material, 0, P::size(sim).y - 1);
}

// The mean column of a material's cells.
double mean_column(const ParticleSimulation& sim, M material) {
    const sf::Vector2i size = P::size(sim);
    double sum = 0.0;
    int count = 0;
    for (int index = 0; index < size.x * size.y; ++index) {
        if (P::cells(sim)[static_cast<std::size_t>(index)].material == material) {
            sum += index % size.x;
            ++count;
        }
    }
    return count == 0 ? 0.0 : sum / count;
}

// The 51 by 51 block of water that `--paint water:288,144,50` paints in the largest world.
ParticleSimulation water_block(Rules rules) {
    ParticleSimulation sim({576, 288});
    sim.set_rules(rules);
    sim.brush_at_cell(50, {288, 144}, M::Water);
    return sim;
}

class Levelling : public NaturalRules, public ::testing::WithParamInterface<unsigned> {};

TEST_P(Levelling, AWaterBlockLevelsIntoAFlatPoolAroundTheCentre) {
    ParticleSimulation sim = water_block(Rules::Natural);
    sim.set_seed(GetParam());
    const int painted = count_of(sim, M::Water);
    ASSERT_EQ(painted, 51 * 51);
    run(sim, 1500);

    // The top water cell of every column that holds any.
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
    EXPECT_LE(lowest - highest, 2) << "tops from row " << highest << " to " << lowest;
    EXPECT_GE(count_of(sim, M::Water), painted * 9 / 10);
    EXPECT_NEAR(mean_column(sim, M::Water), 287.5, 6.0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, Levelling, ::testing::Values(29u, 30u, 32u));

TEST_F(NaturalRules, HotRockCoolsIntoTheRoom) {
    gen.seed(3);
    ParticleSimulation sim = natural_world({64, 32});
    fill(sim, 22, 6, 20, 20, M::Rock, 600.0f);
    run(sim, 3000);
    double sum = 0.0;
    for (const Particle& p : P::cells(sim)) {
        sum += p.material == M::Rock ? p.temp : 0.0;
    }
    ASSERT_EQ(count_of(sim, M::Rock), 400);
    EXPECT_LT(sum / 400.0, 100.0);
    // And not by the classic rules, under which the heat has nowhere to go.
    ParticleSimulation classic({64, 32});
    fill(classic, 22, 6, 20, 20, M::Rock, 600.0f);
    run(classic, 300);
    sum = 0.0;
    for (const Particle& p : P::cells(classic)) {
        sum += p.material == M::Rock ? p.temp : 0.0;
    }
    EXPECT_GT(sum / 400.0, 599.0);
}

TEST_F(NaturalRules, AWorldAtRoomTemperatureStaysThere) {
    gen.seed(8);
    ParticleSimulation sim = natural_world({64, 32});
    // Solids, powders and liquids, each of which stays what it is at 20 degrees.
    const M kinds[] = {M::Rock, M::Sand, M::Water, M::Glass, M::Oil, M::Wood, M::Dirt};
    for (int y = 4; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            place(sim, x, y, kinds[static_cast<std::size_t>((x / 3 + y / 2) % 7)], 20.0f);
        }
    }
    run(sim, 1000);
    for (const Particle& p : P::cells(sim)) {
        if (p.material != M::Air) {
            ASSERT_NEAR(p.temp, 20.0f, 0.5f) << sim.get_catalogue().name(p.material);
        }
    }
}

TEST_F(NaturalRules, AHotSteamCloudCoolsAndRains) {
    gen.seed(150);
    ParticleSimulation sim = natural_world({64, 32});
    fill(sim, 12, 1, 40, 10, M::Steam, 150.0f);
    // Within a minute at 60 steps a second: steam holds the heat it took to boil, and rains
    // back over tens of seconds.
    run(sim, 3600);
    EXPECT_GE(count_in_rows(sim, M::Water, 24, 31), 400 * 4 / 5)
        << count_of(sim, M::Steam) << " steam left";
}

TEST_F(NaturalRules, LavaUnderWaterCrustsIntoRockAndTheWaterStays) {
    gen.seed(1200);
    // A pool as wide as the world, 20 rows deep, with the lava on its floor.
    ParticleSimulation sim = natural_world({60, 32});
    fill(sim, 0, 12, 60, 20, M::Water, 20.0f);
    fill(sim, 25, 22, 10, 10, M::Lava, 1200.0f);
    ASSERT_EQ(count_of(sim, M::Water), 1100);
    run(sim, 1000);
    EXPECT_GE(count_of(sim, M::Rock), 100 / 3 + 1);
    EXPECT_GE(count_of(sim, M::Water), 1100 / 2);
}

// A busy natural world: a pool with lava under it, steam above, sand falling, wood beside fire.
ParticleSimulation busy_world() {
    ParticleSimulation sim = natural_world({64, 32});
    sim.brush_at_cell(8, {16, 26}, M::Water);
    sim.brush_at_cell(3, {16, 30}, M::Lava);
    sim.brush_at_cell(6, {44, 8}, M::Steam);
    sim.brush_at_cell(4, {30, 4}, M::Sand);
    sim.brush_at_cell(4, {50, 26}, M::Wood);
    sim.brush_at_cell(1, {50, 20}, M::Fire);
    return sim;
}

TEST_F(NaturalRules, ARunIsTheSameFromItsSeedAndFromItsSavedFile) {
    gen.seed(77);
    ParticleSimulation straight = busy_world();
    run(straight, 400);
    const std::vector<std::uint8_t> straight_file = encode_scene(capture_world(straight, gen));

    gen.seed(77);
    ParticleSimulation again = busy_world();
    run(again, 400);
    EXPECT_EQ(encode_scene(capture_world(again, gen)), straight_file);

    gen.seed(77);
    ParticleSimulation first_half = busy_world();
    run(first_half, 200);
    const DecodedScene saved = decode_scene(encode_scene(capture_world(first_half, gen)));
    ASSERT_TRUE(saved.world) << saved.error;
    ASSERT_EQ(saved.world->rules, Rules::Natural);
    gen.seed(1);  // whatever the engine held, the file's state replaces it
    ParticleSimulation resumed({1, 1});
    restore_world(*saved.world, resumed, gen);
    run(resumed, 200);
    EXPECT_EQ(encode_scene(capture_world(resumed, gen)), straight_file);
}

// A world and its mirror image, run from the same seeds: under the natural rules the water's mean
// column in one is, on average, the mirror of the other's (the keyed draws do not mirror each
// other, but nothing in them favours a side); the classic sweep from left to right
// drifts both to the right, so that they part.
double mirror_drift(Rules rules) {
    const auto make = [rules](bool mirrored, unsigned seed) {
        ParticleSimulation sim({64, 32});
        sim.set_rules(rules);
        sim.set_seed(seed);
        const auto column = [mirrored](int x) { return mirrored ? 63 - x : x; };
        for (int y = 2; y < 14; ++y) {
            for (int x = 4; x < 16; ++x) {
                place(sim, column(x), y, M::Water);
            }
        }
        for (int x = 0; x < 24; ++x) {
            place(sim, column(x), 20, M::Rock);
        }
        return sim;
    };
    double drift = 0.0;
    constexpr int seeds = 12;
    for (unsigned seed = 0; seed < seeds; ++seed) {
        gen.seed(seed);
        ParticleSimulation original = make(false, seed);
        run(original, 150);
        gen.seed(seed);
        ParticleSimulation mirror = make(true, seed);
        run(mirror, 150);
        drift += mean_column(original, M::Water) - (63.0 - mean_column(mirror, M::Water));
    }
    return drift / seeds;
}

TEST_F(NaturalRules, AMirroredWorldEvolvesAsTheMirrorOfTheWorld) {
    const double natural = mirror_drift(Rules::Natural);
    const double classic = mirror_drift(Rules::Classic);
    EXPECT_NEAR(natural, 0.0, 1.0);
    EXPECT_GT(classic, 3.0);
}

// The brush paints what would change at once under the natural thresholds where it stays what
// it is: steam above the 100 degrees it condenses below, the rest as in a classic world.
TEST_F(NaturalRules, TheBrushPaintsSteamHotEnoughToStaySteam) {
    ParticleSimulation natural = natural_world({8, 8});
    ParticleSimulation classic({8, 8});
    for (ParticleSimulation* sim : {&natural, &classic}) {
        sim->brush_at_cell(0, {1, 1}, M::Steam);
        sim->brush_at_cell(0, {3, 3}, M::Water);
        sim->brush_at_cell(0, {5, 5}, M::Lava);
    }
    EXPECT_EQ(P::cell(natural, 1, 1).temp, 110.0f);
    EXPECT_EQ(P::cell(classic, 1, 1).temp, 20.0f);
    EXPECT_EQ(P::cell(natural, 3, 3).temp, 20.0f);
    EXPECT_EQ(P::cell(natural, 5, 5).temp, 1500.0f);
    natural.update();
    EXPECT_EQ(count_of(natural, M::Steam), 1);
    // The tools paint as the brush does.
    CellMask cells;
    cells.reset({8, 8});
    cells.mark({6, 1});
    natural.paint_cells(cells, M::Steam, false);
    EXPECT_EQ(P::cell(natural, 6, 1).temp, 110.0f);
}

}  // namespace
