#include "sand/particle_simulation.hpp"
#include "sand/particles.hpp"
#include "support/catalogue.hpp"
#include "support/probe.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using P = ParticleSimulationProbe;
using M = MaterialID;
using V = sf::Vector2i;

// A filled rectangle of one material, corners included, at its paint temperature unless given.
struct Block {
    M material;
    V from;
    V to;
    float temp = NAN;
};

// The same rectangle seen in a mirror standing at the world's right edge.
Block mirrored(const Block& b, int width) {
    return {b.material, {width - 1 - b.to.x, b.from.y}, {width - 1 - b.from.x, b.to.y}, b.temp};
}

ParticleSimulation build(V size, const std::vector<Block>& blocks, Rules rules,
                         bool mirror = false) {
    ParticleSimulation sim(size);
    sim.set_rules(rules);
    for (const Block& block : blocks) {
        const Block b = mirror ? mirrored(block, size.x) : block;
        for (int y = b.from.y; y <= b.to.y; ++y) {
            for (int x = b.from.x; x <= b.to.x; ++x) {
                place(sim, x, y, b.material,
                      std::isnan(b.temp) ? materials[b.material].paint_temp : b.temp);
            }
        }
    }
    return sim;
}

// Every cell's state is one a scene may hold.
bool states_sound(const ParticleSimulation& sim) {
    return std::all_of(sim.get_cells().begin(), sim.get_cells().end(), [&](const Particle& p) {
        return state_possible(sim.get_catalogue(), p.material, p.state);
    });
}

int count_of(const ParticleSimulation& sim, M material) {
    return static_cast<int>(
        std::count_if(sim.get_cells().begin(), sim.get_cells().end(),
                      [&](const Particle& p) { return p.material == material; }));
}

// A world whose mirror image must evolve as it does, and what is counted after `steps`.
struct MirrorCase {
    std::string name;
    V size;
    std::vector<Block> blocks;
    int steps;
    M counted;
    // Whether the classic rules' one-way pass tells the two apart.
    bool classic_differs;
};

// The counts of three runs from seeds 1 to 3 (of the engine and the world) together.
int run(const MirrorCase& c, Rules rules, bool mirror) {
    int total = 0;
    for (unsigned seed = 1; seed <= 3; ++seed) {
        gen.seed(seed);
        ParticleSimulation sim = build(c.size, c.blocks, rules, mirror);
        sim.set_seed(seed);
        for (int step = 0; step < c.steps; ++step) {
            sim.update();
        }
        total += count_of(sim, c.counted);
    }
    return total;
}

bool within_a_third(int a, int b) {
    return 3 * std::abs(a - b) <= std::max(a, b);
}

class NaturalMechanisms : public CatalogueTest {};

const V world{64, 32};
const Block floor_row{M::Rock, {0, 31}, {63, 31}};

// The highest row a material reaches, or the world's height where there is none.
int top_row(const ParticleSimulation& sim, M material) {
    const V size = sim.get_size();
    for (int i = 0; i < size.x * size.y; ++i) {
        if (sim.get_cells()[static_cast<std::size_t>(i)].material == material) {
            return i / size.x;
        }
    }
    return size.y;
}

// Every mechanism, in a world and its mirror image: what a particle becomes acts from the next
// step, so nothing spreads faster one way. The classic pass runs along each row from the left,
// and what it lights, makes or changes acts in the same pass: a trail or a row of cloners from the
// left outruns the same from the right.
TEST_F(NaturalMechanisms, AWorldAndItsMirrorImageEvolveAlike) {
    const std::vector<MirrorCase> cases = {
        {"a gunpowder trail lit at one end",
         world,
         {floor_row, {M::Gunpowder, {4, 30}, {59, 30}}, {M::Fire, {3, 30}, {3, 30}}},
         20,
         M::Gunpowder,
         true},
        {"a box of methane lit at one side",
         world,
         {{M::Rock, {8, 8}, {42, 8}},
          {M::Rock, {8, 26}, {42, 26}},
          {M::Rock, {8, 8}, {8, 26}},
          {M::Rock, {42, 8}, {42, 26}},
          {M::Methane, {9, 9}, {41, 25}},
          {M::Fire, {9, 17}, {9, 17}}},
         6,
         M::Methane,
         true},
        {"fire ageing into smoke",
         world,
         {floor_row, {M::Fire, {5, 20}, {15, 30}}},
         25,
         M::Smoke,
         false},
        {"salt dissolving in water",
         world,
         {floor_row, {M::Water, {0, 24}, {63, 30}}, {M::Salt, {5, 10}, {20, 13}}},
         60,
         M::SaltWater,
         false},
        {"acid eating the rock beside it",
         world,
         {floor_row, {M::Acid, {10, 20}, {30, 30}}, {M::Rock, {31, 15}, {50, 30}}},
         100,
         M::Rock,
         false},
        {"seeds growing on mud",
         world,
         {floor_row, {M::Mud, {0, 27}, {63, 30}}, {M::Seed, {5, 26}, {25, 26}}},
         300,
         M::Plant,
         false},
        {"seeds growing under water",
         world,
         {floor_row,
          {M::Dirt, {0, 28}, {63, 30}},
          {M::Water, {0, 20}, {63, 27}},
          {M::Seed, {5, 27}, {25, 27}}},
         300,
         M::Plant,
         false},
        {"a row of cloners fed from one end",
         world,
         {{M::Cloner, {10, 20}, {50, 20}}, {M::Sand, {9, 20}, {9, 20}}},
         40,
         M::Sand,
         true},
    };
    for (const MirrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int as_painted = run(c, Rules::Natural, false);
        const int mirrored = run(c, Rules::Natural, true);
        EXPECT_TRUE(within_a_third(as_painted, mirrored)) << as_painted << " against " << mirrored;
        if (c.classic_differs) {
            const int classic = run(c, Rules::Classic, false);
            const int classic_mirrored = run(c, Rules::Classic, true);
            EXPECT_FALSE(within_a_third(classic, classic_mirrored))
                << classic << " against " << classic_mirrored;
        }
    }
}

// The steps a 56-cell gunpowder trail on a rock floor takes to burn away, lit by a fire at its
// left end or at its right, or 1000 when it has not.
int fuse_steps(Rules rules, bool from_the_right) {
    gen.seed(7);
    ParticleSimulation sim =
        build(world, {floor_row, {M::Gunpowder, {4, 30}, {59, 30}}, {M::Fire, {3, 30}, {3, 30}}},
              rules, from_the_right);
    for (int step = 1; step <= 1000; ++step) {
        sim.update();
        if (count_of(sim, M::Gunpowder) == 0) {
            return step;
        }
    }
    return 1000;
}

TEST_F(NaturalMechanisms, AFuseBurnsAlongItsLengthAtOnePaceFromEitherEnd) {
    const int from_the_left = fuse_steps(Rules::Natural, false);
    const int from_the_right = fuse_steps(Rules::Natural, true);
    EXPECT_GE(from_the_left, 10);
    EXPECT_GE(from_the_right, 10);
    EXPECT_LE(5 * std::abs(from_the_left - from_the_right), std::max(from_the_left, from_the_right))
        << from_the_left << " against " << from_the_right;
    // The classic pass lights the whole trail in its first steps from the left.
    EXPECT_LT(fuse_steps(Rules::Classic, false), 10);
}

// A particle acts once a step, wherever it moves: fire rising through the air lives its 20
// steps, where the classic pass, meeting it again in the row it has risen into, ages it twice.
TEST_F(NaturalMechanisms, ARisingParticleActsOnceAStep) {
    const auto steps_as_fire = [](Rules rules) {
        gen.seed(3);
        ParticleSimulation sim = build({9, 32}, {{M::Fire, {4, 31}, {4, 31}}}, rules);
        int steps = 0;
        while (count_of(sim, M::Fire) == 1 && steps < 100) {
            sim.update();
            ++steps;
        }
        return steps;
    };
    EXPECT_EQ(steps_as_fire(Rules::Natural),
              static_cast<int>(builtin_catalogue()->traits[M::Fire].lifetime));
    EXPECT_LT(steps_as_fire(Rules::Classic),
              static_cast<int>(builtin_catalogue()->traits[M::Fire].lifetime));
}

// Growth: a stem reaches at least five rows up within 1000 steps, from a seed on wet soil
// drinking from the soil, or from a plant drinking from the pool beside it; it takes less
// water than it grows cells, and plants keep to the air.
TEST_F(NaturalMechanisms, PlantsGrowUpwardIntoTheAirDrinkingWaterFromTheSoilOrBesideThem) {
    struct Stem {
        std::string name;
        std::vector<Block> blocks;
        // The row of the plant's foot: the first row of the soil or floor below it.
        int ground;
    };
    const Stem stems[] = {
        {"a seed on mud",
         {floor_row, {M::Mud, {0, 27}, {63, 30}}, {M::Seed, {32, 26}, {32, 26}}},
         27},
        {"a plant by a pool on rock",
         {floor_row,
          {M::Plant, {32, 30}, {32, 30}},
          {M::Water, {33, 30}, {40, 30}},
          {M::Rock, {41, 30}, {41, 30}}},
         31},
    };
    for (const Stem& stem : stems) {
        SCOPED_TRACE(stem.name);
        for (unsigned seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(seed);
            gen.seed(seed);
            ParticleSimulation sim = build(world, stem.blocks, Rules::Natural);
            sim.set_seed(seed);
            const int water = count_of(sim, M::Water) + count_of(sim, M::Mud);
            for (int step = 0; step < 1000; ++step) {
                sim.update();
            }
            EXPECT_GE(stem.ground - top_row(sim, M::Plant), 5);
            EXPECT_TRUE(states_sound(sim));
            const int drunk = water - count_of(sim, M::Water) - count_of(sim, M::Mud);
            const int grown = count_of(sim, M::Plant) - 1;
            EXPECT_GT(drunk, 0);
            EXPECT_LE(2 * drunk, grown) << drunk << " drunk for " << grown;
        }
    }
    // Under classic rules a plant grows into the water beside it instead.
    gen.seed(1);
    ParticleSimulation classic = build(world, stems[1].blocks, Rules::Classic);
    for (int step = 0; step < 1000; ++step) {
        classic.update();
    }
    EXPECT_EQ(top_row(classic, M::Plant), 30);
}

// Seeds on the floor of a pond sprout, but do not turn the water into plant: the pond keeps at
// least 60 % of the water the same pond keeps without them. Under the classic rules the plants
// fill it.
TEST_F(NaturalMechanisms, SeedsOnAPondFloorLeaveItsWater) {
    const std::vector<Block> pond = {
        {M::Rock, {4, 10}, {5, 30}},  {M::Rock, {58, 10}, {59, 30}}, floor_row,
        {M::Dirt, {6, 29}, {57, 30}}, {M::Water, {6, 14}, {57, 28}},
    };
    std::vector<Block> sown = pond;
    for (int x = 8; x < 56; x += 4) {
        sown.push_back({M::Seed, {x, 28}, {x, 28}});
    }
    const auto water_after = [](const std::vector<Block>& blocks, Rules rules) {
        gen.seed(5);
        ParticleSimulation sim = build(world, blocks, rules);
        for (int step = 0; step < 1000; ++step) {
            sim.update();
        }
        return count_of(sim, M::Water);
    };
    const int without = water_after(pond, Rules::Natural);
    const int with = water_after(sown, Rules::Natural);
    EXPECT_GT(without, 0);
    EXPECT_GE(10 * with, 6 * without) << with << " against " << without;
    EXPECT_LT(10 * water_after(sown, Rules::Classic), 6 * water_after(pond, Rules::Classic));
}

// Salt water boiled away on a stove leaves one salt for every five to twenty cells: each step
// the stove holds it at 150 degrees, and what boils off leaves the basin.
TEST_F(NaturalMechanisms, BoiledSaltWaterLeavesAThinCrust) {
    const std::vector<Block> basin = {floor_row,
                                      {M::Rock, {8, 20}, {9, 31}},
                                      {M::Rock, {54, 20}, {55, 31}},
                                      {M::SaltWater, {10, 26}, {53, 30}, 150.0f}};
    const auto boil = [&](Rules rules) {
        gen.seed(9);
        ParticleSimulation sim = build(world, basin, rules);
        for (int step = 0; step < 3000 && count_of(sim, M::SaltWater) > 0; ++step) {
            sim.update();
            for (int y = 0; y < world.y; ++y) {
                for (int x = 0; x < world.x; ++x) {
                    const M material =
                        sim.get_cells()[static_cast<std::size_t>(y * world.x + x)].material;
                    if (material == M::SaltWater) {
                        P::cell(sim, x, y).temp = 150.0f;
                    } else if (material == M::Steam || material == M::Water) {
                        place(sim, x, y, M::Air);
                    }
                }
            }
        }
        return sim;
    };
    const int boiled = 44 * 5;
    const ParticleSimulation natural = boil(Rules::Natural);
    ASSERT_EQ(count_of(natural, M::SaltWater), 0);
    const int salt = count_of(natural, M::Salt);
    EXPECT_GE(20 * salt, boiled) << salt;
    EXPECT_LE(5 * salt, boiled) << salt;
    // Under the classic rules every cell leaves its salt.
    EXPECT_EQ(count_of(boil(Rules::Classic), M::Salt), boiled);
}

// Sap lives in a plant's state above its steps left to burn, only under the natural rules: a
// scene may hold it, a burning plant never does, and a world that comes to the classic rules
// drops it.
TEST_F(NaturalMechanisms, SapIsAStateOfTheNaturalRulesOnly) {
    const ::Catalogue& builtin = *builtin_catalogue();
    const unsigned most = builtin.traits[M::Plant].sap_per_drink;
    EXPECT_TRUE(state_possible(builtin, M::Plant, static_cast<std::uint8_t>(most << sap_shift)));
    EXPECT_FALSE(
        state_possible(builtin, M::Plant, static_cast<std::uint8_t>(1u << sap_shift | 1u)));
    // What does not grow keeps none.
    EXPECT_FALSE(state_possible(builtin, M::Seed, static_cast<std::uint8_t>(1u << sap_shift)));

    ParticleSimulation sim = build(world, {{M::Plant, {3, 3}, {3, 3}}}, Rules::Natural);
    P::cell(sim, 3, 3).state = static_cast<std::uint8_t>(2u << sap_shift);
    sim.set_rules(Rules::Natural);
    EXPECT_EQ(P::cell(sim, 3, 3).state, 2u << sap_shift);
    sim.set_rules(Rules::Classic);
    EXPECT_EQ(P::cell(sim, 3, 3).state, 0u);
}

}  // namespace
