#include "sand/particle_simulation.hpp"
#include "support/catalogue.hpp"
#include "support/probe.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <utility>
#include <vector>

namespace {

using P = ParticleSimulationProbe;
using M = MaterialID;
using V = sf::Vector2i;

// A small scene: its grid size and what each listed cell holds at the start of every trial.
struct Scene {
    V size;
    std::vector<std::pair<V, M>> cells;
};

ParticleSimulation build(const Scene& scene) {
    ParticleSimulation sim(scene.size);
    for (const auto& [pos, material] : scene.cells) {
        place(sim, pos.x, pos.y, material);
    }
    return sim;
}

// Runs one step of the scene `trials` times from a fixed seed and returns how often the
// particle that started at `start` ended up at each position.
std::map<std::pair<int, int>, int> outcomes(const Scene& scene, V start, int trials) {
    gen.seed(12345);
    std::map<std::pair<int, int>, int> seen;
    const M material = [&] {
        for (const auto& [pos, m] : scene.cells) {
            if (pos == start) {
                return m;
            }
        }
        return M::Air;
    }();
    for (int trial = 0; trial < trials; ++trial) {
        ParticleSimulation sim = build(scene);
        sim.update();
        int found = 0;
        for (int y = 0; y < scene.size.y; ++y) {
            for (int x = 0; x < scene.size.x; ++x) {
                const Particle& p = P::cell(sim, x, y);
                // Each scene holds one particle of the mover's material.
                if (p.material == material) {
                    ++seen[{x, y}];
                    ++found;
                }
            }
        }
        EXPECT_EQ(found, 1);
    }
    return seen;
}

class Movement : public CatalogueTest {};

// Fixed seeds make these exact reruns. With 40000 trials one standard deviation is at most 0.0025,
// so a tolerance of 0.01 holds for the right weights and still catches a weight or a cumulative
// walk that is one unit off in the totals of 15, 25 and 45.
TEST_F(Movement, ChoicesFollowTheBehaviorWeights) {
    struct Expect {
        V where;
        double probability;
    };
    struct Case {
        const char* name;
        Scene scene;
        V start;
        std::vector<Expect> expected;
    };
    const Case cases[] = {
        {"powder with three open cells below",
         {{3, 2}, {{{1, 0}, M::Sand}}},
         {1, 0},
         {{{1, 1}, 20.0 / 45}, {{0, 1}, 10.0 / 45}, {{2, 1}, 10.0 / 45}, {{1, 0}, 5.0 / 45}}},
        {"powder with only down-left open",
         {{3, 2}, {{{1, 0}, M::Sand}, {{1, 1}, M::Rock}, {{2, 1}, M::Glass}}},
         {1, 0},
         {{{0, 1}, 10.0 / 15}, {{1, 0}, 5.0 / 15}}},
        {"liquid on the bottom row",
         {{3, 1}, {{{1, 0}, M::Water}}},
         {1, 0},
         {{{0, 0}, 10.0 / 25}, {{2, 0}, 10.0 / 25}, {{1, 0}, 5.0 / 25}}},
        {"liquid in column 0 of the bottom row",
         {{2, 1}, {{{0, 0}, M::Water}}},
         {0, 0},
         {{{1, 0}, 10.0 / 15}, {{0, 0}, 5.0 / 15}}},
        {"liquid with all five moves open",
         {{3, 2}, {{{1, 0}, M::Water}}},
         {1, 0},
         {{{0, 0}, 10.0 / 95},
          {{2, 0}, 10.0 / 95},
          {{1, 0}, 5.0 / 95},
          {{0, 1}, 20.0 / 95},
          {{1, 1}, 30.0 / 95},
          {{2, 1}, 20.0 / 95}}},
        {"gas in the top row",
         {{3, 2}, {{{1, 0}, M::Steam}}},
         {1, 0},
         {{{0, 0}, 10.0 / 25}, {{2, 0}, 10.0 / 25}, {{1, 0}, 5.0 / 25}}},
        {"gas with all moves open",
         {{3, 2}, {{{1, 1}, M::Steam}}},
         {1, 1},
         // Rising is visited again one row up, but a moved cell never moves twice.
         {{{0, 0}, 20.0 / 95},
          {{1, 0}, 30.0 / 95},
          {{2, 0}, 20.0 / 95},
          {{0, 1}, 10.0 / 95},
          {{1, 1}, 5.0 / 95},
          {{2, 1}, 10.0 / 95}}},
    };
    const int trials = 40000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto seen = outcomes(c.scene, c.start, trials);
        int covered = 0;
        for (const Expect& e : c.expected) {
            const auto it = seen.find({e.where.x, e.where.y});
            const int count = it == seen.end() ? 0 : it->second;
            covered += count;
            EXPECT_NEAR(static_cast<double>(count) / trials, e.probability, 0.01)
                << "at " << e.where.x << "," << e.where.y;
        }
        EXPECT_EQ(covered, trials) << "the particle went somewhere it must not";
    }
}

TEST_F(Movement, SolidsNeverMoveAndEqualDensitiesNeverSwap) {
    gen.seed(3);
    ParticleSimulation sim({6, 4});
    place(sim, 1, 0, M::Rock);  // solids with air all around
    place(sim, 3, 1, M::Ice, -50.0f);
    place(sim, 5, 0, M::Glass);
    place(sim, 0, 2, M::Sand);  // sand on sand in column 0: no open cell lighter than sand
    place(sim, 0, 3, M::Sand);
    place(sim, 1, 3, M::Sand);
    for (int step = 0; step < 200; ++step) {
        sim.update();
    }
    EXPECT_EQ(P::cell(sim, 1, 0).material, M::Rock);
    EXPECT_EQ(P::cell(sim, 3, 1).material, M::Ice);
    EXPECT_EQ(P::cell(sim, 5, 0).material, M::Glass);
    EXPECT_EQ(P::cell(sim, 0, 2).material, M::Sand);
    EXPECT_EQ(P::cell(sim, 0, 3).material, M::Sand);
    EXPECT_EQ(P::cell(sim, 1, 3).material, M::Sand);
    EXPECT_EQ(sim.get_particle_count(), 6u);
}

// Density decides who displaces whom, only ever strictly lighter content, which takes the mover's
// old place.
TEST_F(Movement, OnlyStrictlyLighterContentIsDisplaced) {
    struct Case {
        const char* name;
        M top;
        M bottom;
        bool can_swap;
        float temp;  // one at which neither material changes phase
    };
    const Case cases[] = {
        {"sand sinks through water", M::Sand, M::Water, true, 50.0f},
        {"water sinks through steam", M::Water, M::Steam, true, 50.0f},
        {"sand sinks through lava", M::Sand, M::Lava, true, 1000.0f},
        {"water never sinks into sand", M::Water, M::Sand, false, 50.0f},
        {"water on water stays", M::Water, M::Water, false, 50.0f},
        {"lava on rock stays", M::Lava, M::Rock, false, 700.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int swapped = 0;
        for (unsigned seed = 1; seed <= 100; ++seed) {
            gen.seed(seed);
            ParticleSimulation sim({1, 2});  // one column: nothing can step aside
            place(sim, 0, 0, c.top, c.temp);
            place(sim, 0, 1, c.bottom, c.temp);
            sim.update();
            const M now_top = P::cell(sim, 0, 0).material;
            const M now_bottom = P::cell(sim, 0, 1).material;
            // Only an exchange marks cells, which also shows one between equal materials.
            if (P::cell(sim, 0, 0).moved) {
                ++swapped;
                EXPECT_TRUE(P::cell(sim, 0, 1).moved);
                ASSERT_EQ(now_top, c.bottom);
                ASSERT_EQ(now_bottom, c.top);
            } else {
                ASSERT_EQ(now_top, c.top);
                ASSERT_EQ(now_bottom, c.bottom);
            }
        }
        if (c.can_swap) {
            EXPECT_GT(swapped, 50);
        } else {
            EXPECT_EQ(swapped, 0);
        }
    }
    // The lighter particle's own visit never lists the heavier cell as a target.
    for (unsigned seed = 1; seed <= 100; ++seed) {
        gen.seed(seed);
        ParticleSimulation sim({1, 2});
        place(sim, 0, 0, M::Water);
        place(sim, 0, 1, M::Steam);
        Particle steam = P::cell(sim, 0, 1);
        P::update_movement(sim, steam, {0, 1}, 1);
        ASSERT_EQ(P::cell(sim, 0, 1).material, M::Steam);
        ASSERT_FALSE(P::cell(sim, 0, 1).moved);
    }
}

TEST_F(Movement, MovedCellsNeitherMoveNorAreEntered) {
    // A marked mover returns at once without drawing.
    ParticleSimulation sim({3, 2});
    place(sim, 1, 0, M::Sand);
    P::cell(sim, 1, 0).moved = true;
    gen.seed(9);
    const Mt19937 before = gen;
    Particle grain = P::cell(sim, 1, 0);
    P::update_movement(sim, grain, {1, 0}, P::get_index(sim, {1, 0}));
    EXPECT_EQ(gen, before);
    EXPECT_EQ(P::cell(sim, 1, 0).material, M::Sand);

    // Marked air below is never entered. Staying is then the only move, which is taken without
    // a draw.
    P::cell(sim, 1, 0).moved = false;
    for (int x = 0; x < 3; ++x) {
        P::cell(sim, x, 1).moved = true;
    }
    for (int trial = 0; trial < 200; ++trial) {
        P::update_movement(sim, grain, {1, 0}, P::get_index(sim, {1, 0}));
        ASSERT_EQ(P::cell(sim, 1, 0).material, M::Sand);
    }
    EXPECT_EQ(gen, before);
    // With one cell below unmarked again there is a choice, and it is drawn.
    P::cell(sim, 0, 1).moved = false;
    P::update_movement(sim, grain, {1, 0}, P::get_index(sim, {1, 0}));
    EXPECT_NE(gen, before);
}

// Two grains stacked in one column over air: once the lower one has fallen, the cell it left is
// marked, so the upper one cannot follow it straight down in the same sweep.
TEST_F(Movement, AVacatedCellIsNotEnteredAgainInTheSameSweep) {
    int lower_fell_straight = 0;
    for (unsigned seed = 1; seed <= 400; ++seed) {
        gen.seed(seed);
        ParticleSimulation sim({3, 3});
        place(sim, 1, 0, M::Sand);
        place(sim, 1, 1, M::Sand);
        sim.update();
        if (P::cell(sim, 1, 2).material != M::Sand) {
            continue;
        }
        ++lower_fell_straight;
        EXPECT_EQ(P::cell(sim, 1, 1).material, M::Air);
        EXPECT_TRUE(P::cell(sim, 1, 1).moved);
        // The upper grain stayed or slid diagonally into unmarked air.
        const bool stayed = P::cell(sim, 1, 0).material == M::Sand;
        const bool slid =
            P::cell(sim, 0, 1).material == M::Sand || P::cell(sim, 2, 1).material == M::Sand;
        EXPECT_TRUE(stayed != slid);
    }
    EXPECT_GT(lower_fell_straight, 100);
}

// The move a visit takes for every set of open neighbours, checked draw for draw against the rule
// written out plainly: the open moves with their weights in move order, and one draw of
// std::discrete_distribution over those weights from the same engine (none when a single move is
// open). Open neighbours hold air and closed ones the mover's own material. Both the whole visit
// and movement alone are checked, with the catalogue's weights and with other weights.
void expect_every_open_set_draws_the_plain_rule(
    const std::shared_ptr<const Catalogue>& catalogue = builtin_catalogue()) {
    for (const M mover : {M::Sand, M::Water, M::Steam, M::Rock}) {
        const Material& material = catalogue->materials[mover];
        const std::vector<std::uint8_t>& weights =
            catalogue->behaviors[material.behavior].movement_weights;
        for (unsigned open = 0; open < 256; ++open) {
            SCOPED_TRACE(testing::Message() << material.identifier << ", open " << open);
            ParticleSimulation start({3, 3}, catalogue);
            std::vector<int> open_moves;
            std::vector<int> open_weights;
            for (int move = 0; move < 9; ++move) {
                const int k = move < 4 ? move : move - 1;
                const bool is_open = move == 4 || ((open >> k) & 1u) != 0;
                if (move != 4) {
                    place(start, move % 3, move / 3, is_open ? M::Air : mover);
                }
                if (is_open && weights[static_cast<std::size_t>(move)] != 0) {
                    open_moves.push_back(move);
                    open_weights.push_back(weights[static_cast<std::size_t>(move)]);
                }
            }
            place(start, 1, 1, mover);
            const sf::Color marked(1, 2, 3);
            P::cell(start, 1, 1).color = marked;

            gen.seed(open * 7 + static_cast<unsigned>(mover));
            Mt19937 reference = gen;
            std::discrete_distribution<int> dist(open_weights.begin(), open_weights.end());
            // With nothing open, not even staying, nothing is drawn and the particle stays.
            const int expected =
                open_moves.empty() ? 4 : open_moves[static_cast<std::size_t>(dist(reference))];
            const V target(expected % 3, expected / 3);

            const Mt19937 engine = gen;
            ParticleSimulation visited = start;
            P::update_particle(visited, {1, 1});
            ParticleSimulation moved = start;
            gen = engine;
            Particle particle = P::cell(moved, 1, 1);
            P::update_movement(moved, particle, {1, 1}, 4);
            EXPECT_EQ(gen, reference);
            for (ParticleSimulation* sim : {&visited, &moved}) {
                EXPECT_EQ(P::cell(*sim, target.x, target.y).color, marked);
                EXPECT_EQ(P::cell(*sim, target.x, target.y).moved, expected != 4);
                EXPECT_EQ(P::cell(*sim, 1, 1).moved, expected != 4);
            }
        }
    }
}

TEST_F(Movement, EveryOpenSetTakesTheMoveThePlainRuleDraws) {
    expect_every_open_set_draws_the_plain_rule();
    // Other weights, some of them zero, and a behavior whose staying has no weight.
    Catalogue reweighed = *builtin_catalogue();
    for (Behavior& behavior : reweighed.behaviors.data) {
        for (std::uint8_t& weight : behavior.movement_weights) {
            weight = static_cast<std::uint8_t>(weight * 3 % 37);
        }
    }
    reweighed.behaviors[BehaviorID::Gas].movement_weights[4] = 0;
    expect_every_open_set_draws_the_plain_rule(shared(reweighed));
}

}  // namespace
