/*
 * Runs one 14 by 14 world for each entry in a table of outcomes and asks a yes-or-no check whether
 * the end state is right. The checks are functions put together from small helpers that count
 * cells or compare mean rows, so an entry reads as plain data. Two tests share the table: one runs
 * it under several seeds, the other searches it for further materials that no entry paints. The
 * remaining test compares the README with the loaded catalogue. Further materials are numbered
 * after the built-in ones and are found by name through id.
 */
#include "catalogue/catalogue_files.hpp"
#include "sand/particle_simulation.hpp"
#include "sand/particles.hpp"
#include "support/material_world.hpp"
#include "support/readme.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

// What each of the player's further materials (data/more-materials.toml) does, one world each:
// what it starts as, how many steps it runs, and what must then hold. What the electrical ones
// do with a spark is electricity_test's.

namespace {

using namespace material_world;
using V = sf::Vector2i;

// The mean row of a material's cells: the larger, the lower it lies.
double mean_row(const ParticleSimulation& sim, const std::string& name) {
    const MaterialID material = id(name);
    double rows = 0.0;
    int cells = 0;
    for (std::size_t k = 0; k < sim.get_cells().size(); ++k) {
        if (sim.get_cells()[k].material == material) {
            // Whole-number division by the width gives the row: in a world 14 wide, cell 30 lies
            // in row 2.
            rows += static_cast<double>(k / static_cast<std::size_t>(sim.get_size().x));
            ++cells;
        }
    }
    // No real mean can be negative, so -1 keeps an absent material apart from one lying wholly in
    // row 0.
    return cells == 0 ? -1.0 : rows / cells;
}

using Check = std::function<bool(const ParticleSimulation&)>;

// Entries are filled in by position, so the order of the fields matters.
struct Outcome {
    const char* what;
    std::vector<Block> blocks;
    int steps;
    Check holds;
    // Comes last with a default, so that only entries meant for the classic rules have to name
    // any.
    Rules rules = Rules::Natural;
};

// The function returned keeps the pointer and not the text. The name must therefore outlive it, as
// a string literal does; the table of outcomes lives until the program ends.
Check none_of(const char* name) {
    return [=](const ParticleSimulation& sim) { return count_of(sim, name) == 0; };
}
Check some_of(const char* name) {
    return [=](const ParticleSimulation& sim) { return count_of(sim, name) > 0; };
}
// Both checks are copied into the new one, so temporaries can be passed and the result can itself
// be combined again.
Check both(Check a, Check b) {
    return [=](const ParticleSimulation& sim) { return a(sim) && b(sim); };
}
// `lower` lies below `upper`.
Check below(const char* lower, const char* upper) {
    return [=](const ParticleSimulation& sim) {
        // Rows count downwards, so the lower material has the larger mean. The gap must exceed one
        // full row: 9.0 against 7.5 passes, 8.2 against 7.5 does not, so a mere mixture of the two
        // is not enough.
        return mean_row(sim, lower) > mean_row(sim, upper) + 1.0;
    };
}
// The bound itself does not pass: with 30, at least 31 cells are needed.
Check more_than(const char* name, int cells) {
    return [=](const ParticleSimulation& sim) { return count_of(sim, name) > cells; };
}

// A box of glass, 12 by 12 inside, for what moves.
std::vector<Block> boxed(std::vector<Block> inside) {
    std::vector<Block> blocks = {
        {"glass", {0, 13}, {13, 13}}, {"glass", {0, 0}, {0, 13}}, {"glass", {13, 0}, {13, 13}}};
    blocks.insert(blocks.end(), inside.begin(), inside.end());
    return blocks;
}

// The table is built on the first call and kept, so the reference returned stays valid and both
// tests see the same entries.
const std::vector<Outcome>& outcomes() {
    // Some entries only mean something as a pair. Coal must keep more than 30 of its 64 cells
    // after 100 steps and none after 300, which brackets how long it burns. Fire under foam must
    // drop below 16 of 32 cells in 5 steps, while the same fire alone keeps more than 24, so the
    // foam is what made the difference. Lava under water runs twice with only the rules changed,
    // and obsidian may appear in just one of them.
    static const std::vector<Outcome> all = {
        {"metal melts into lava above 1500 degrees",
         {{"metal", {2, 2}, {4, 4}, 1600.0f}},
         1,
         some_of("lava")},
        {"acid eats metal and wire",
         boxed(
             {{"metal", {1, 10}, {12, 12}}, {"wire", {1, 9}, {12, 9}}, {"acid", {1, 1}, {12, 6}}}),
         200,
         [](const ParticleSimulation& sim) {
             // Three rows of 12 are 36 cells of metal, and one row is 12 of wire. Each must lose
             // at least one cell.
             return count_of(sim, "metal") < 36 && count_of(sim, "wire") < 12;
         }},
        {"an insulator, a battery, a switch, a heater and a lamp stay where they are",
         {{"insulator", {1, 1}, {1, 1}},
          {"battery", {3, 1}, {3, 1}},
          {"switch", {5, 1}, {5, 1}},
          {"heater", {7, 1}, {7, 1}},
          {"lamp", {9, 1}, {9, 1}}},
         20,
         [](const ParticleSimulation& sim) {
             // Places are compared and not counts, since a block that had fallen would still be
             // counted. Nothing supports these cells, so staying put for 20 steps shows that they
             // do not fall.
             return at(sim, 1, 1).material == id("insulator") &&
                    at(sim, 3, 1).material == id("battery") &&
                    at(sim, 5, 1).material == id("switch") &&
                    at(sim, 7, 1).material == id("heater") && at(sim, 9, 1).material == id("lamp");
         }},
        {"hot coal burns long, then leaves ash",
         {{"coal", {2, 2}, {9, 9}, 500.0f}},
         100,
         both(more_than("coal", 30), none_of("ash"))},
        {"coal burns out into ash",
         {{"coal", {2, 2}, {9, 9}, 500.0f}},
         300,
         both(none_of("coal"), some_of("ash"))},
        {"charcoal smoulders into ash",
         {{"charcoal", {2, 2}, {9, 9}, 400.0f}},
         200,
         both(none_of("charcoal"), some_of("ash"))},
        {"sulfur burns quickly into smoke",
         {{"sulfur", {2, 2}, {9, 9}, 300.0f}},
         30,
         both(none_of("sulfur"), some_of("smoke"))},
        {"fire hardly lights thermite",
         boxed({{"thermite", {1, 8}, {12, 12}}, {"fire", {1, 6}, {12, 7}}}), 15,
         more_than("thermite", 50)},
        {"lit thermite burns into lava",
         {{"thermite", {2, 2}, {9, 9}, 900.0f}},
         70,
         both(none_of("thermite"), some_of("lava"))},
        {"nitroglycerin goes up at once",
         {{"nitroglycerin", {2, 2}, {9, 9}, 200.0f}},
         3,
         both(none_of("nitroglycerin"), some_of("fire"))},
        {"napalm floats on water",
         boxed({{"napalm", {1, 8}, {12, 12}}, {"water", {1, 3}, {12, 7}}}), 150,
         below("water", "napalm")},
        {"napalm burns long",
         {{"napalm", {2, 2}, {9, 9}, 300.0f}},
         100,
         both(more_than("napalm", 10), some_of("fire"))},
        {"alcohol floats on water",
         boxed({{"alcohol", {1, 8}, {12, 12}}, {"water", {1, 3}, {12, 7}}}), 150,
         below("water", "alcohol")},
        {"alcohol burns into steam",
         {{"alcohol", {2, 2}, {9, 9}, 400.0f}},
         15,
         both(none_of("alcohol"), some_of("steam"))},
        {"hydrogen and oxygen left alone stay",
         {{"hydrogen", {2, 2}, {5, 9}}, {"oxygen", {6, 2}, {9, 9}}},
         30,
         both(none_of("water"), more_than("hydrogen", 0))},
        {"lit hydrogen and oxygen make water",
         {{"hydrogen", {2, 2}, {5, 9}, 600.0f}, {"oxygen", {6, 2}, {9, 9}}},
         3,
         some_of("water")},
        {"hydrogen rises above oxygen",
         boxed({{"hydrogen", {1, 8}, {12, 12}}, {"oxygen", {1, 1}, {12, 5}}}), 150,
         below("oxygen", "hydrogen")},
        {"mercury sinks below water",
         boxed({{"mercury", {1, 1}, {12, 4}}, {"water", {1, 6}, {12, 12}}}), 150,
         below("mercury", "water")},
        {"honey sinks below water",
         boxed({{"honey", {1, 1}, {12, 4}}, {"water", {1, 6}, {12, 12}}}), 200,
         below("honey", "water")},
        {"slime grows by taking in water",
         boxed({{"slime", {1, 10}, {12, 12}}, {"water", {1, 4}, {12, 9}}}), 150,
         more_than("slime", 36 + 20)},
        {"liquid nitrogen boils away and freezes the water it touches",
         boxed({{"water", {1, 8}, {12, 12}}, {"liquid-nitrogen", {1, 4}, {12, 7}}}), 30,
         both(some_of("ice"),
              [](const ParticleSimulation& sim) { return count_of(sim, "liquid-nitrogen") < 48; }),
         Rules::Classic},
        {"dry ice turns into carbon dioxide where lava warms it",
         {{"dry-ice", {2, 2}, {5, 5}}, {"lava", {6, 2}, {9, 5}}},
         10,
         some_of("carbon-dioxide"),
         Rules::Classic},
        {"carbon dioxide puts out fire",
         {{"fire", {2, 2}, {9, 3}}, {"carbon-dioxide", {2, 4}, {9, 9}}},
         3,
         [](const ParticleSimulation& sim) { return count_of(sim, "fire") < 8; }},
        {"foam puts out fire",
         {{"foam", {2, 2}, {9, 5}}, {"fire", {2, 6}, {9, 9}}},
         5,
         [](const ParticleSimulation& sim) { return count_of(sim, "fire") < 16; }},
        {"fire left alone lasts longer", {{"fire", {2, 6}, {9, 9}}}, 5, more_than("fire", 24)},
        {"foam fades away", {{"foam", {2, 2}, {9, 9}}}, 260, none_of("foam")},
        {"cement sets into concrete with water",
         boxed({{"cement", {1, 10}, {12, 12}}, {"water", {1, 5}, {12, 9}}}), 100,
         some_of("concrete")},
        {"concrete and brick stand where they are put",
         {{"concrete", {2, 2}, {3, 3}}, {"brick", {6, 2}, {7, 3}}},
         20,
         [](const ParticleSimulation& sim) {
             // One corner of each block is looked at: the top left of the concrete and the bottom
             // right of the brick. Both blocks hang in the air, so either would have left its
             // place if it could fall.
             return at(sim, 2, 2).material == id("concrete") &&
                    at(sim, 7, 3).material == id("brick");
         }},
        {"clay is fired into brick", {{"clay", {2, 2}, {9, 9}, 1000.0f}}, 1, some_of("brick")},
        {"lava that water quenches sets into obsidian",
         boxed({{"lava", {1, 10}, {12, 12}}, {"water", {1, 5}, {12, 9}}}), 30, some_of("obsidian")},
        {"under the classic rules lava and water make rock, never obsidian",
         boxed({{"lava", {1, 10}, {12, 12}}, {"water", {1, 5}, {12, 9}}}), 30, none_of("obsidian"),
         Rules::Classic},
        {"obsidian melts back into lava",
         {{"obsidian", {2, 2}, {5, 5}, 1000.0f}},
         1,
         some_of("lava")},
        {"basalt melts into lava above 1200 degrees",
         {{"basalt", {2, 2}, {5, 5}, 1300.0f}},
         1,
         some_of("lava")},
        {"sugar dissolves in water",
         boxed({{"sugar", {1, 10}, {12, 12}}, {"water", {1, 4}, {12, 9}}}), 200,
         [](const ParticleSimulation& sim) { return count_of(sim, "sugar") < 18; }},
        {"sugar burns into ash",
         {{"sugar", {2, 2}, {9, 9}, 400.0f}},
         30,
         both(none_of("sugar"), some_of("ash"))},
        {"warm wax melts", {{"wax", {2, 2}, {5, 5}, 70.0f}}, 1, some_of("molten-wax")},
        {"molten wax sets", {{"molten-wax", {2, 2}, {5, 5}, 50.0f}}, 1, some_of("wax")},
        {"molten wax floats on water",
         boxed({{"molten-wax", {1, 8}, {12, 12}, 80.0f}, {"water", {1, 3}, {12, 7}, 80.0f}}), 150,
         below("water", "molten-wax")},
        {"hot wax melts and burns",
         {{"wax", {2, 2}, {5, 5}, 300.0f}},
         30,
         [](const ParticleSimulation& sim) {
             // Fire and smoke are added together because flames may already have died into smoke
             // by the last step.
             return count_of(sim, "wax") == 0 && count_of(sim, "fire") + count_of(sim, "smoke") > 0;
         }},
    };
    return all;
}

TEST(MoreMaterials, TheCarriedFileBuildsAndAddsThirtyAfterTheBuiltInOnes) {
    const Catalogue& builtin = *builtin_catalogue();
    // A lower bound lets the file grow without a change here; the loop further down then demands
    // an outcome for whatever was added.
    EXPECT_GE(catalogue().count, builtin.count + 30);
    for (std::size_t m = 0; m < builtin.count; ++m) {
        // The built-in materials must keep their numbers in the larger catalogue, or the
        // MaterialID enumerators would point at other materials.
        EXPECT_EQ(catalogue().traits.data[m].name, builtin.traits.data[m].name);
    }
    // Every further material has its outcome below.
    for (std::size_t m = builtin.count; m < catalogue().count; ++m) {
        const std::string name = catalogue().traits.data[m].name;
        bool named = false;
        for (const Outcome& outcome : outcomes()) {
            for (const Block& block : outcome.blocks) {
                // Only materials painted at the start count. One that appears solely as the result
                // of a reaction still needs an entry that begins with it.
                named = named || block.material == name;
            }
        }
        EXPECT_TRUE(named) << name << " has no outcome";
    }
}

// The README's table of further materials is the carried file's, row for row.
TEST(MoreMaterials, TheReadmeListsEveryFurtherMaterial) {
    const std::vector<std::string> rows = readme_material_rows("## Further materials");
    // The number of built-in materials is also the number of the first further one, so README row
    // k belongs to material first + k.
    const std::size_t first = builtin_catalogue()->count;
    // The lengths must agree before the loop, which uses the row index to reach into the catalogue
    // too.
    ASSERT_EQ(rows.size(), catalogue().count - first);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const MaterialID material = static_cast<MaterialID>(first + k);
        EXPECT_EQ(rows[k],
                  "| `" + std::string(catalogue().name(material)) + "` | " +
                      catalogue().behaviors[catalogue().material(material).behavior].identifier +
                      " | " + catalogue().traits_of(material).description + " |");
    }
}

TEST(MoreMaterials, EachDoesWhatItsRecordSays) {
    for (const Outcome& outcome : outcomes()) {
        SCOPED_TRACE(outcome.what);
        // An outcome has to hold for three different random sequences, so one lucky run is not
        // enough to pass.
        for (unsigned seed = 1; seed <= 3; ++seed) {
            gen.seed(seed);
            // The side of 14 matches the glass box, whose outer cells lie at 13. The rules go in
            // with the blocks, so they apply from the first step.
            ParticleSimulation sim = build({14, 14}, outcome.blocks, outcome.rules);
            for (int step = 0; step < outcome.steps; ++step) {
                sim.update();
            }
            // A failure is recorded without stopping, so the other seeds and outcomes still run,
            // and the message tells which seed to repeat.
            EXPECT_TRUE(outcome.holds(sim)) << "seed " << seed;
        }
    }
}

}  // namespace
