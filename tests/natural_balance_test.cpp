// The natural rules' balance, each outcome on the world that shows it, seeded, at the player's
// pace of 60 steps a second (300 steps are 5 s): painted steam stays steam for seconds, gathers
// under a ceiling and rains back over tens of seconds; snow lasts in a warm room; acid eats a
// block of rock over seconds and is used up doing it; a burnt forest leaves little ash, which
// cools; plants branch. The bounds are wide enough for any sweep of the same rules, and each is
// one that the balance before these rows missed by far.
#include "geometry/cell_mask.hpp"
#include "sand/particle_simulation.hpp"
#include "sand/particles.hpp"
#include "support/catalogue.hpp"
#include "support/probe.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

using M = MaterialID;
using V = sf::Vector2i;

constexpr int steps_a_second = 60;

class NaturalBalance : public CatalogueTest {};

// A natural world of `size`, seeded: its own seed, which the natural rules' draws are keyed by,
// and the engine, which the brush draws its shades from.
ParticleSimulation natural_world(
    V size, unsigned seed,
    const std::shared_ptr<const Catalogue>& catalogue = builtin_catalogue()) {
    gen.seed(seed);
    ParticleSimulation sim(size, catalogue);
    sim.set_rules(Rules::Natural);
    sim.set_seed(seed);
    return sim;
}

// A rectangle of one material, corners included.
void fill(ParticleSimulation& sim, V from, V to, M material, float temp = 20.0f) {
    for (int y = from.y; y <= to.y; ++y) {
        for (int x = from.x; x <= to.x; ++x) {
            place(sim, x, y, material, temp);
        }
    }
}

void run(ParticleSimulation& sim, int steps) {
    for (int step = 0; step < steps; ++step) {
        sim.update();
    }
}

int count_of(const ParticleSimulation& sim, M material) {
    return static_cast<int>(
        std::count_if(sim.get_cells().begin(), sim.get_cells().end(),
                      [&](const Particle& p) { return p.material == material; }));
}

// The mean row of a material's cells, and its mean temperature.
struct Spread {
    double row = 0.0;
    double temp = 0.0;
};
Spread spread_of(const ParticleSimulation& sim, M material) {
    Spread spread;
    int count = 0;
    const int columns = sim.get_size().x;
    for (std::size_t k = 0; k < sim.get_cells().size(); ++k) {
        const Particle& p = sim.get_cells()[k];
        if (p.material == material) {
            spread.row += static_cast<double>(static_cast<int>(k) / columns);
            spread.temp += static_cast<double>(p.temp);
            ++count;
        }
    }
    if (count > 0) {
        spread.row /= count;
        spread.temp /= count;
    }
    return spread;
}

// Steam painted with the brush in the open air of a room with a rock ceiling: it rises to the
// ceiling and stays steam for 5 s, none of it raining within 2 s, and rains back onto the floor
// over tens of seconds, most of it after 10 s and nearly all within a minute.
TEST_F(NaturalBalance, PaintedSteamGathersUnderACeilingAndRainsBackOverTensOfSeconds) {
    for (const unsigned seed : {1u, 2u}) {
        SCOPED_TRACE(seed);
        ParticleSimulation sim = natural_world({64, 48}, seed);
        fill(sim, {0, 4}, {63, 4}, M::Rock);
        fill(sim, {0, 47}, {63, 47}, M::Rock);
        sim.brush_at_cell(12, {32, 36}, M::Steam);
        const int painted = count_of(sim, M::Steam);
        ASSERT_GT(painted, 100);

        run(sim, 2 * steps_a_second);
        EXPECT_LE(count_of(sim, M::Water), painted / 50) << "rain within 2 s";
        run(sim, 3 * steps_a_second);
        EXPECT_GE(count_of(sim, M::Steam), painted * 95 / 100) << "steam left after 5 s";
        EXPECT_LT(spread_of(sim, M::Steam).row, 12.0) << "the steam under the ceiling";
        run(sim, 5 * steps_a_second);
        EXPECT_LE(count_of(sim, M::Water), painted / 2) << "rained within 10 s";
        run(sim, 50 * steps_a_second);
        EXPECT_GE(count_of(sim, M::Water), painted * 9 / 10) << "rained within 60 s";
        EXPECT_GT(spread_of(sim, M::Water).row, 40.0) << "the rain on the floor";
    }
}

// A heap of snow at -10 degrees on a rock floor in a room at 20: most of it is still snow after
// 15 s, and it does melt within a minute.
TEST_F(NaturalBalance, SnowLastsWellOverTenSecondsInAWarmRoom) {
    ParticleSimulation sim = natural_world({64, 32}, 4);
    fill(sim, {0, 31}, {63, 31}, M::Rock);
    fill(sim, {26, 25}, {37, 30}, M::Snow, -10.0f);
    const int heaped = count_of(sim, M::Snow);
    run(sim, 10 * steps_a_second);
    EXPECT_GE(count_of(sim, M::Snow), heaped * 9 / 10) << "snow after 10 s";
    run(sim, 5 * steps_a_second);
    EXPECT_GE(count_of(sim, M::Snow), heaped * 3 / 4) << "snow after 15 s";
    run(sim, 45 * steps_a_second);
    EXPECT_LE(count_of(sim, M::Snow), heaped / 5) << "snow after 60 s";
}

// An 11 by 8 block of rock under a pool of acid in a glass basin: eaten over several seconds
// (a tenth of it at most in 0.1 s, half of it after more than 1.5 s, nearly all within 20 s),
// every bite costing the acid a cell.
TEST_F(NaturalBalance, AcidEatsABlockOfRockOverSecondsAndIsUsedUpDoingIt) {
    for (const unsigned seed : {5u, 6u}) {
        SCOPED_TRACE(seed);
        ParticleSimulation sim = natural_world({64, 32}, seed);
        fill(sim, {18, 31}, {44, 31}, M::Glass);
        fill(sim, {18, 14}, {18, 30}, M::Glass);
        fill(sim, {44, 14}, {44, 30}, M::Glass);
        fill(sim, {26, 23}, {36, 30}, M::Rock);
        fill(sim, {19, 12}, {43, 22}, M::Acid);
        const int rock = count_of(sim, M::Rock);
        const int acid = count_of(sim, M::Acid);
        ASSERT_EQ(rock, 11 * 8);

        run(sim, steps_a_second / 10);
        EXPECT_GE(count_of(sim, M::Rock), rock * 9 / 10) << "rock left after 0.1 s";
        int step = steps_a_second / 10;
        while (count_of(sim, M::Rock) > rock / 2 && step < 20 * steps_a_second) {
            sim.update();
            ++step;
        }
        EXPECT_GT(step, 3 * steps_a_second / 2) << "half the rock eaten";
        run(sim, 20 * steps_a_second - step);
        const int eaten = rock - count_of(sim, M::Rock);
        EXPECT_GE(eaten, rock * 9 / 10) << "rock eaten within 20 s";
        EXPECT_GE(acid - count_of(sim, M::Acid), eaten) << "acid used up";
    }
}

// A forest of wooden trunks under crowns of plant, lit at one end, burns down: what is left of it
// is at most a fifth as much ash as there was wood and plant, and some; the ash, hot as the fire
// left it, cools to the room's temperature.
TEST_F(NaturalBalance, ABurntForestLeavesLittleAshAndTheAshCools) {
    ParticleSimulation sim = natural_world({64, 48}, 7);
    fill(sim, {0, 47}, {63, 47}, M::Rock);
    for (int x = 12; x < 52; x += 4) {
        fill(sim, {x, 35}, {x + 1, 46}, M::Wood);
        fill(sim, {x - 1, 29}, {x + 2, 34}, M::Plant);
    }
    const int forest = count_of(sim, M::Wood) + count_of(sim, M::Plant);
    // Lit as the ignite tool lights it: the foot of the first trunk.
    CellMask lit;
    lit.reset(sim.get_size());
    for (int y = 43; y <= 46; ++y) {
        lit.mark({12, y});
        lit.mark({13, y});
    }
    sim.ignite_cells(lit);
    double hottest_ash = 0.0;
    int step = 0;
    const auto burning = [&] {
        return count_of(sim, M::Wood) + count_of(sim, M::Plant) + count_of(sim, M::Fire) > 0;
    };
    for (; burning() && step < 120 * steps_a_second; ++step) {
        sim.update();
        if (step % 30 == 0) {
            hottest_ash = std::max(hottest_ash, spread_of(sim, M::Ash).temp);
        }
    }
    ASSERT_FALSE(burning()) << "still burning after " << step << " steps";
    const int ash = count_of(sim, M::Ash);
    EXPECT_LE(5 * ash, forest) << ash << " ash of " << forest;
    EXPECT_GT(50 * ash, forest) << ash << " ash of " << forest;
    EXPECT_GT(hottest_ash, 100.0);
    run(sim, 40 * steps_a_second);
    EXPECT_LT(spread_of(sim, M::Ash).temp, 25.0);
}

// A plant by a pool grows up, and not as a single column: a share of its growth goes to the
// side. The same plant in a catalogue whose plant never branches stays one column wide.
TEST_F(NaturalBalance, PlantsBranch) {
    const auto widths = [](const std::shared_ptr<const Catalogue>& catalogue) {
        std::vector<int> columns;
        for (unsigned seed = 1; seed <= 4; ++seed) {
            ParticleSimulation sim = natural_world({64, 32}, seed, catalogue);
            fill(sim, {0, 31}, {63, 31}, M::Rock);
            fill(sim, {32, 30}, {32, 30}, M::Plant);
            fill(sim, {33, 30}, {40, 30}, M::Water);
            fill(sim, {41, 30}, {41, 30}, M::Rock);
            run(sim, 1000);
            std::set<int> held;
            int top = 31;
            for (std::size_t k = 0; k < sim.get_cells().size(); ++k) {
                if (sim.get_cells()[k].material == M::Plant) {
                    held.insert(static_cast<int>(k) % 64);
                    top = std::min(top, static_cast<int>(k) / 64);
                }
            }
            EXPECT_LE(top, 25) << "seed " << seed;
            columns.push_back(static_cast<int>(held.size()));
        }
        return columns;
    };
    for (const int columns : widths(builtin_catalogue())) {
        EXPECT_GE(columns, 3);
    }
    Catalogue straight = *builtin_catalogue();
    straight.traits[M::Plant].branch_chance = 0.0f;
    for (const int columns : widths(shared(straight))) {
        EXPECT_EQ(columns, 1);
    }
}

}  // namespace
