/*
 * Paints small worlds, steps them through the simulation and judges the end state by cell counts,
 * mean heights and a soundness check on every cell. A scene runs in a fixed order: the shared
 * generator gen is seeded, build paints the blocks, count takes a tally, update runs the steps,
 * and the scene's check gets the world with the tallies from before and after. A second group of
 * worlds has no expected result beyond staying sound under both sets of rules. The last tests run
 * no simulation and hold the built-in catalogue against its own naming rules and the README.
 */
#include "sand/particle_simulation.hpp"
#include "sand/particles.hpp"
#include "support/catalogue.hpp"
#include "support/probe.hpp"
#include "support/readme.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using P = ParticleSimulationProbe;
using M = MaterialID;
using V = sf::Vector2i;

// Serves both as the size of a tally and as the first number that is no longer a valid material
// here.
constexpr std::size_t material_count = static_cast<std::size_t>(M::COUNT);
using Counts = std::array<int, material_count>;

// A filled rectangle of one material, its corners included, at the material's paint temperature
// unless one is given.
struct Block {
    // Both corners are painted, so {25, 17} to {39, 31} is 15 by 15, or 225 cells. If a coordinate
    // of `from` is larger than that of `to`, nothing is painted.
    M material;
    V from;
    V to;
    // NAN stands for "not given", because any ordinary number, 0 included, is a temperature a
    // scene may ask for. It has to be tested with std::isnan, as NAN compares unequal even to
    // itself.
    float temp = NAN;
};

ParticleSimulation build(V size, const std::vector<Block>& blocks) {
    ParticleSimulation sim(size);
    // Blocks are painted in list order, so where two overlap the later one is placed last. Scenes
    // rely on this to put a fire inside a full box of wood, or to heat one cell of a plant painted
    // just before.
    for (const Block& b : blocks) {
        for (int y = b.from.y; y <= b.to.y; ++y) {
            for (int x = b.from.x; x <= b.to.x; ++x) {
                place(sim, x, y, b.material,
                      std::isnan(b.temp) ? materials[b.material].paint_temp : b.temp);
            }
        }
    }
    return sim;
}

Counts count(const ParticleSimulation& sim) {
    // The braces set every entry to zero, so a material that is absent reads as 0. Air is tallied
    // like the rest, which makes the entries add up to the number of cells.
    Counts counts{};
    for (const Particle& p : sim.get_cells()) {
        ++counts[static_cast<std::size_t>(p.material)];
    }
    return counts;
}

int of(const Counts& counts, M material) {
    return counts[static_cast<std::size_t>(material)];
}

// The average row of a material's particles: a lower number lies higher up.
double mean_row(const ParticleSimulation& sim, M material) {
    double rows = 0;
    int n = 0;
    const V size = sim.get_size();
    for (int i = 0; i < size.x * size.y; ++i) {
        if (sim.get_cells()[static_cast<std::size_t>(i)].material == material) {
            // Cells are stored row by row, so whole-number division gives the row: in a world 24
            // wide, cell 50 lies in row 2.
            rows += i / size.x;
            ++n;
        }
    }
    // With no particle left there is no mean. NAN makes every less-than comparison false, so a
    // scene that expects one material above another fails when either has vanished.
    return n == 0 ? NAN : rows / n;
}

// Every cell holds a material, a state and a temperature that some step can make.
void expect_sound(const ParticleSimulation& sim) {
    for (const Particle& p : sim.get_cells()) {
        ASSERT_LT(static_cast<std::size_t>(p.material), material_count);
        // The two limits lie 15 degrees outside the extremes painted in this file, -273 and 5000,
        // which leaves room for a step to overshoot a little. A temperature of NAN fails as well.
        ASSERT_GE(p.temp, -288.0f);
        ASSERT_LE(p.temp, 5015.0f);
        ASSERT_TRUE(state_possible(sim.get_catalogue(), p.material, p.state))
            << sim.get_catalogue().name(p.material) << " " << int{p.state};
    }
    // Counts the cells that are not air afresh, so a step that makes or removes a particle without
    // the simulation's own figure following it is caught.
    std::size_t particles = 0;
    for (const Particle& p : sim.get_cells()) {
        particles += p.material != M::Air;
    }
    ASSERT_EQ(sim.get_particle_count(), particles);
}

// A small scene: what is painted, how long it runs, and what must hold at its end.
struct Scene {
    std::string name;
    V size;
    std::vector<Block> blocks;
    int steps;
    // Checks use EXPECT, so when one condition fails the others in the same scene are still
    // reported. Scenes that need no tally, or not the world itself, leave that parameter unnamed.
    std::function<void(const ParticleSimulation&, const Counts& before, const Counts& after)> check;
};

class Materials : public CatalogueTest {};

// Bounds are mostly loose, since movement and reactions draw on chance. Exact equality is kept for
// what must hold whatever the order of events, such as glass under acid or the cells of a drain.
TEST_F(Materials, EveryMaterialDoesWhatItsRowSays) {
    const V box{24, 16};
    const Scene scenes[] = {
        {"wood next to lava burns to ash and smoke",
         {64, 32},
         {{M::Wood, {25, 17}, {39, 31}}, {M::Lava, {18, 25}, {24, 31}}},
         3000,
         [](const ParticleSimulation&, const Counts& before, const Counts& after) {
             // The wood starts as 225 cells and the division drops the fraction, giving 22, so at
             // most 21 cells may be left.
             EXPECT_LT(of(after, M::Wood), of(before, M::Wood) / 10);
             EXPECT_GT(of(after, M::Ash) + of(after, M::Smoke), 0);
         }},
        {"wood hot enough catches by itself",
         box,
         {{M::Wood, {10, 15}, {10, 15}, 350.0f}},
         150,
         [](const ParticleSimulation&, const Counts&, const Counts& after) {
             EXPECT_EQ(of(after, M::Wood), 0);
             // A single cell with no flame near it must leave exactly one ash, which shows that
             // its own heat lit it and that the ash stays.
             EXPECT_EQ(of(after, M::Ash), 1);
         }},
        {"fire sets fire to wood it touches",
         box,
         {{M::Wood, {0, 12}, {23, 15}}, {M::Fire, {0, 11}, {23, 11}}},
         400,
         [](const ParticleSimulation&, const Counts& before, const Counts& after) {
             // Four full rows are 96 cells, so fewer than 48 may remain.
             EXPECT_LT(of(after, M::Wood), of(before, M::Wood) / 2);
             EXPECT_GT(of(after, M::Ash), 0);
         }},
        {"fire dies into smoke, smoke fades to air",
         box,
         {{M::Fire, {5, 12}, {14, 15}}},
         200,
         [](const ParticleSimulation&, const Counts&, const Counts& after) {
             EXPECT_EQ(of(after, M::Fire), 0);
             EXPECT_EQ(of(after, M::Smoke), 0);
             // All 384 cells being air already implies the two lines above; those tell which
             // material was left over when this fails.
             EXPECT_EQ(of(after, M::Air), 24 * 16);
         }},
        {"smoke rises",
         box,
         {{M::Smoke, {0, 13}, {23, 15}}},
         15,
         [](const ParticleSimulation& sim, const Counts&, const Counts&) {
             // The smoke starts in rows 13 to 15 with a mean of 14, so it must climb more than six
             // rows on average. Smoke that had all faded would give NAN and fail.
             EXPECT_LT(mean_row(sim, M::Smoke), 8.0);
         }},
        {"water puts fire out, making steam",
         box,
         {{M::Water, {0, 10}, {23, 15}}, {M::Fire, {0, 9}, {23, 9}}},
         6,
         [](const ParticleSimulation&, const Counts&, const Counts& after) {
             EXPECT_LT(of(after, M::Fire), 4);
             EXPECT_GT(of(after, M::Steam), 10);
         }},
        {"ash floats on water",
         box,
         {{M::Water, {0, 4}, {23, 11}}, {M::Ash, {0, 12}, {23, 15}}},
         300,
         [](const ParticleSimulation& sim, const Counts&, const Counts&) {
             // The ash starts underneath, with mean row 13.5 against 7.5 for the water. Fully
             // swapped, it would fill rows 4 to 7 and the water 8 to 15, a gap of 6 rows; asking
             // for more than 3 allows for some mixing.
             EXPECT_LT(mean_row(sim, M::Ash) + 3.0, mean_row(sim, M::Water));
         }},
        {"oil floats on water",
         box,
         {{M::Water, {0, 4}, {23, 11}}, {M::Oil, {0, 12}, {23, 15}}},
         300,
         [](const ParticleSimulation& sim, const Counts&, const Counts&) {
             EXPECT_LT(mean_row(sim, M::Oil) + 3.0, mean_row(sim, M::Water));
         }},
        {"oil burns, with smoke",
         box,
         {{M::Oil, {0, 12}, {23, 15}}, {M::Fire, {0, 11}, {23, 11}}},
         60,
         [](const ParticleSimulation&, const Counts& before, const Counts& after) {
             EXPECT_LT(of(after, M::Oil), of(before, M::Oil) / 2);
             EXPECT_GT(of(after, M::Smoke), 0);
         }},
        {"methane rises above steam",
         {8, 16},
         {{M::Steam, {0, 0}, {7, 7}}, {M::Methane, {0, 8}, {7, 15}}},
         200,
         [](const ParticleSimulation& sim, const Counts&, const Counts&) {
             // The two gases fill all 128 cells, so there is no air to move through and the
             // methane can rise only by changing places with steam.
             EXPECT_LT(mean_row(sim, M::Methane) + 3.0, mean_row(sim, M::Steam));
         }},
        {"methane burns in a flash",
         box,
         {{M::Methane, {0, 0}, {23, 14}}, {M::Fire, {12, 15}, {12, 15}}},
         30,
         [](const ParticleSimulation&, const Counts&, const Counts& after) {
             // One fire cell under 15 full rows has to consume all 360 cells within 30 steps.
             EXPECT_EQ(of(after, M::Methane), 0);
         }},
        {"a trail of gunpowder burns to its other end",
         {60, 4},
         {{M::Rock, {0, 3}, {59, 3}}, {M::Gunpowder, {1, 2}, {59, 2}}, {M::Fire, {0, 2}, {0, 2}}},
         120,
         [](const ParticleSimulation&, const Counts&, const Counts& after) {
             // The trail is 59 cells long and has 120 steps, so the flame must advance about one
             // cell every two steps.
             EXPECT_EQ(of(after, M::Gunpowder), 0);
         }},
        {"salt dissolves in water into salt water",
         box,
         {{M::Water, {0, 8}, {23, 15}}, {M::Salt, {8, 0}, {15, 3}}},
         300,
         [](const ParticleSimulation&, const Counts& before, const Counts& after) {
             EXPECT_LT(of(after, M::Salt), of(before, M::Salt) / 2);
             // Of 32 grains fewer than 16 may be left, and more than 16 cells must have become
             // salt water. Checking both sides rules out salt that merely disappears.
             EXPECT_GT(of(after, M::SaltWater), of(before, M::Salt) / 2);
         }},
        {"salt melts ice and snow",
         box,
         {{M::Ice, {0, 12}, {11, 15}, -5.0f},
          {M::Snow, {12, 12}, {23, 15}, -5.0f},
          {M::Salt, {0, 11}, {23, 11}, -5.0f}},
         100,
         [](const ParticleSimulation&, const Counts& before, const Counts& after) {
             EXPECT_LT(of(after, M::Ice), of(before, M::Ice));
             EXPECT_LT(of(after, M::Snow), of(before, M::Snow));
             // All three materials start at -5 degrees, so the melting has to come from the salt
             // and not from warmth.
             EXPECT_GT(of(after, M::SaltWater), 0);
         }},
        {"salt water sinks below water",
         box,
         {{M::SaltWater, {0, 4}, {23, 9}}, {M::Water, {0, 10}, {23, 15}}},
         300,
         [](const ParticleSimulation& sim, const Counts&, const Counts&) {
             EXPECT_LT(mean_row(sim, M::Water) + 3.0, mean_row(sim, M::SaltWater));
         }},
        {"salt water boils into steam, leaving salt",
         box,
         {{M::SaltWater, {0, 12}, {23, 15}, 300.0f}},
         20,
         [](const ParticleSimulation&, const Counts&, const Counts& after) {
             EXPECT_GT(of(after, M::Salt), 20);
             EXPECT_GT(of(after, M::Steam), 0);
         }},
        {"acid eats rock, spares glass, and is used up",
         box,
         {{M::Rock, {0, 14}, {11, 15}},
          {M::Glass, {12, 14}, {23, 15}},
          {M::Acid, {0, 10}, {23, 13}}},
         400,
         [](const ParticleSimulation&, const Counts& before, const Counts& after) {
             EXPECT_LT(of(after, M::Rock), of(before, M::Rock));
             // Acid lies equally deep over both halves of the floor, so the 24 glass cells get the
             // same exposure as the rock and not one may be lost.
             EXPECT_EQ(of(after, M::Glass), of(before, M::Glass));
             EXPECT_LT(of(after, M::Acid), of(before, M::Acid));
         }},
        {"dirt turns into mud with water; hot mud dries into dirt, giving steam",
         box,
         {{M::Dirt, {0, 12}, {23, 15}},
          {M::Water, {0, 10}, {23, 11}},
          {M::Mud, {0, 0}, {23, 0}, 400.0f}},
         40,
         [](const ParticleSimulation&, const Counts&, const Counts& after) {
             // The hot row painted 24 cells of mud, so more than 24 at the end proves that dirt
             // and water made new mud, even if none of the hot mud had dried.
             EXPECT_GT(of(after, M::Mud), 24);
             EXPECT_GT(of(after, M::Steam), 0);
         }},
        {"a seed on wet soil sprouts into a plant",
         box,
         {{M::Dirt, {0, 14}, {23, 15}},
          {M::Water, {0, 13}, {23, 13}},
          {M::Seed, {0, 10}, {23, 10}}},
         200,
         [](const ParticleSimulation&, const Counts&, const Counts& after) {
             EXPECT_GT(of(after, M::Plant), 5);
         }},
        {"a plant grows into the water next to it",
         box,
         {{M::Water, {0, 8}, {23, 15}}, {M::Plant, {11, 15}, {12, 15}}},
         300,
         [](const ParticleSimulation&, const Counts& before, const Counts& after) {
             EXPECT_GT(of(after, M::Plant), of(before, M::Plant) + 10);
             // Growth turns one water cell into one plant cell, so the sum of the two must stay
             // exactly the same. A plant that grew into air, or water that vanished, would break
             // it.
             EXPECT_EQ(of(after, M::Plant) + of(after, M::Water),
                       of(before, M::Plant) + of(before, M::Water));
         }},
        {"snow melts into water above freezing",
         box,
         {{M::Snow, {0, 12}, {23, 15}, 5.0f}},
         30,
         [](const ParticleSimulation&, const Counts&, const Counts& after) {
             EXPECT_EQ(of(after, M::Snow), 0);
             // Four rows of 24 make 96 cells of snow, and each has to become exactly one cell of
             // water.
             EXPECT_EQ(of(after, M::Water), 96);
         }},
        {"snow stays snow below freezing",
         box,
         {{M::Snow, {0, 12}, {23, 15}, -0.5f}},
         60,
         [](const ParticleSimulation&, const Counts& before, const Counts& after) {
             // Half a degree below zero tests the threshold closely: not one cell may melt in 60
             // steps.
             EXPECT_EQ(of(after, M::Snow), of(before, M::Snow));
         }},
        {"a cloner fills the air around it with what touched it first",
         box,
         {{M::Rock, {0, 15}, {23, 15}}, {M::Cloner, {12, 5}, {12, 5}}, {M::Sand, {12, 4}, {12, 4}}},
         100,
         [](const ParticleSimulation&, const Counts&, const Counts& after) {
             // Only one grain of sand is painted, so all the others must have come from the
             // cloner.
             EXPECT_GT(of(after, M::Sand), 30);
         }},
        {"a drain swallows what moves and leaves solids",
         box,
         {{M::Drain, {0, 15}, {23, 15}}, {M::Water, {0, 0}, {23, 5}}, {M::Rock, {0, 14}, {0, 14}}},
         200,
         [](const ParticleSimulation&, const Counts&, const Counts& after) {
             EXPECT_EQ(of(after, M::Water), 0);
             // The rock sits directly on the drain, so it survives because the drain spares it and
             // not because it was out of reach.
             EXPECT_EQ(of(after, M::Rock), 1);
             EXPECT_EQ(of(after, M::Drain), 24);
         }},
    };
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.name);
        // Seeding anew for each scene keeps its result the same when scenes are added, removed or
        // reordered before it.
        gen.seed(2026);
        ParticleSimulation sim = build(scene.size, scene.blocks);
        // The tally has to be taken before the first step, since update changes the world in
        // place.
        const Counts before = count(sim);
        for (int step = 0; step < scene.steps; ++step) {
            sim.update();
        }
        scene.check(sim, before, count(sim));
        expect_sound(sim);
    }
}

// What must not crash, run away or leave a cell no step could make, over many steps.
TEST_F(Materials, HardCasesStaySound) {
    const V box{24, 16};
    const std::vector<std::vector<Block>> cases = {
        // Fire in a closed box of wood.
        {{M::Wood, {0, 0}, {23, 15}}, {M::Fire, {10, 6}, {13, 9}}},
        // A cloner touching two materials and a cloner, a drain under a cloner.
        {{M::Sand, {9, 5}, {9, 5}},
         {M::Water, {11, 5}, {11, 5}},
         {M::Cloner, {10, 5}, {10, 6}},
         {M::Drain, {10, 7}, {10, 7}}},
        // Acid on acid, a seed in salt water, salt in salt water, snow on lava.
        {{M::Acid, {0, 0}, {23, 3}},
         {M::SaltWater, {0, 4}, {23, 9}},
         {M::Seed, {3, 8}, {3, 8}},
         {M::Salt, {6, 8}, {6, 8}},
         {M::Lava, {0, 13}, {23, 15}},
         {M::Snow, {0, 12}, {23, 12}}},
        // Everything at the temperature limits.
        {{M::Oil, {0, 0}, {23, 3}, 5000.0f},
         {M::Methane, {0, 4}, {23, 7}, -273.0f},
         {M::Gunpowder, {0, 8}, {23, 11}, 5000.0f},
         {M::Mud, {0, 12}, {23, 15}, -273.0f}},
        // Seeds and plants on mud by water, growing under the natural rules, and set alight.
        {{M::Mud, {0, 13}, {23, 15}},
         {M::Water, {12, 12}, {23, 12}},
         {M::Seed, {2, 12}, {9, 12}},
         {M::Plant, {10, 5}, {11, 12}},
         {M::Plant, {10, 5}, {10, 5}, 400.0f}},
    };
    for (const Rules rules : {Rules::Classic, Rules::Natural}) {
        for (std::size_t k = 0; k < cases.size(); ++k) {
            SCOPED_TRACE(testing::Message() << rules_name(rules) << " " << k);
            // The seed is the number of the case, so both sets of rules start a given world from
            // the same random sequence.
            gen.seed(static_cast<unsigned>(k));
            ParticleSimulation sim = build(box, cases[k]);
            // build leaves the world under its default rules, so these must be set before the
            // first step.
            sim.set_rules(rules);
            for (int step = 0; step < 500; ++step) {
                sim.update();
            }
            expect_sound(sim);
        }
    }
    // Each cloner took the first material in neighbour order, never the other cloner or the
    // drain: the lower one the sand above it to the left; the upper one the sand to its left
    // rather than the water to its right, as a row's cloners act before its particles move.
    gen.seed(1);
    // This picks the cloner world by its position in the list, so a case inserted ahead of it
    // would change what is tested. One step is enough for both cloners to have chosen.
    ParticleSimulation sim = build(box, cases[1]);
    sim.update();
    // A cloner's state holds the number of its material plus one, which leaves 0 matching no
    // material.
    EXPECT_EQ(P::cell(sim, 10, 6).state, static_cast<unsigned>(M::Sand) + 1);
    EXPECT_EQ(P::cell(sim, 10, 5).state, static_cast<unsigned>(M::Sand) + 1);
}

// Names, descriptions and how the overlay names a material: one row of the catalogue each.
TEST_F(Materials, EveryMaterialHasANameADescriptionAndAnOverlayName) {
    const ::Catalogue& builtin = *builtin_catalogue();
    for (std::size_t k = 0; k < material_count; ++k) {
        const M material = static_cast<M>(k);
        SCOPED_TRACE(builtin.name(material));
        EXPECT_FALSE(builtin.traits[material].description.empty());
        // The first classic_material_count materials are exempt from this rule. For later ones the
        // overlay name is the catalogue name with hyphens turned into spaces, as "a-b" becomes "a
        // b".
        if (k >= classic_material_count) {
            std::string shown = builtin.name(material);
            for (char& c : shown) {
                c = c == '-' ? ' ' : c;
            }
            EXPECT_EQ(builtin.materials[material].identifier, shown);
        }
        // A material's state means one thing at most.
        const MaterialTraits& t = builtin.traits[material];
        // A particle has a single state value, so a material that both burned and had a lifetime
        // would use it for two things. Each property counts as 0 or 1, and a lifetime of 0 means
        // it has none.
        EXPECT_LE(int{t.burns} + int{t.lifetime != 0} + int{t.clones}, 1);
    }
}

// The README's table of materials is the catalogue's, row for row: name, how it moves and its line.
TEST_F(Materials, TheReadmeListsEveryMaterialAsTheCatalogueHasIt) {
    const std::vector<std::string> rows = readme_material_rows("## Materials");
    // This must stop the test on a mismatch, because the loop below indexes the rows by material
    // number.
    ASSERT_EQ(rows.size(), material_count);
    const ::Catalogue& builtin = *builtin_catalogue();
    for (std::size_t k = 0; k < material_count; ++k) {
        const M material = static_cast<M>(k);
        // The comparison is on the exact text, so spacing and backquotes in the README matter, and
        // its rows must follow the order of the material numbers.
        EXPECT_EQ(rows[k], "| `" + std::string(builtin.name(material)) + "` | " +
                               builtin.behaviors[builtin.materials[material].behavior].identifier +
                               " | " + builtin.traits[material].description + " |");
    }
}

}  // namespace
