// Siltbox's own draws against the ones they stand in for: libstdc++'s distributions over the same
// engine, result for result and, through the engine's state after each draw, word for word. Only
// libstdc++ itself can be compared with, so elsewhere (clang with libc++) these tests are left
// out: there the recorded step hashes show that the draws came out the same.
#include "random/distributions.hpp"

#include "random/mt19937.hpp"
#include "sand/particles.hpp"
#include "support/catalogue.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <set>
#include <utility>
#include <vector>

#ifdef __GLIBCXX__

namespace {

// Whether two engines stand at the same place: the same word of the same block next. The block's
// first word tells the blocks apart, so a draw that took a whole block more is caught too.
::testing::AssertionResult same_place(const Mt19937& ours, const Mt19937& library) {
    const Mt19937::State& a = ours.get_state();
    const Mt19937::State& b = library.get_state();
    if (a.used == b.used && a.words[0] == b.words[0]) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "ours at word " << a.used << " of a block beginning " << a.words[0]
           << ", the library's at word " << b.used << " of one beginning " << b.words[0];
}

class DistributionsTest : public CatalogueTest {};

// Ranges narrow and wide, drawn in turn: every colour offset of the catalogue as the brush draws
// it, ranges of a single value (which still take a word), the whole int range (one word as it is)
// and ranges just over half the engine's, where Lemire's method throws away nearly every other
// word.
TEST_F(DistributionsTest, UniformIntegersAreTheLibrarys) {
    std::vector<std::pair<int, int>> ranges = {
        {0, 0},
        {-7, -7},
        {std::numeric_limits<int>::max(), std::numeric_limits<int>::max()},
        {std::numeric_limits<int>::min(), std::numeric_limits<int>::min()},
        {std::numeric_limits<int>::min(), std::numeric_limits<int>::max()},
        {0, 1},
        {0, 9},
        {-1, 1},
        {0, std::numeric_limits<int>::max()},
        {std::numeric_limits<int>::min(), 0},
        {-1, std::numeric_limits<int>::max()},
        {std::numeric_limits<int>::min() + 1, std::numeric_limits<int>::max()},
        {-1000000007, 1000000007},
    };
    std::set<int> offsets;
    const Catalogue& builtin = *builtin_catalogue();
    for (std::size_t m = 0; m < builtin.count; ++m) {
        offsets.insert(builtin.materials[static_cast<MaterialID>(m)].color_offset);
    }
    ASSERT_GT(offsets.size(), 1u);
    for (const int offset : offsets) {
        ranges.emplace_back(-offset, offset);
    }

    Mt19937 ours(20260103);
    Mt19937 library = ours;
    constexpr int draws = 4'000'000;
    for (int k = 0; k < draws; ++k) {
        const auto [low, high] = ranges[static_cast<std::size_t>(k) % ranges.size()];
        const int mine = uniform_int(ours, low, high);
        const int theirs = std::uniform_int_distribution<int>(low, high)(library);
        ASSERT_EQ(mine, theirs) << "draw " << k << " over [" << low << ", " << high << "]";
        ASSERT_TRUE(same_place(ours, library))
            << "draw " << k << " over [" << low << ", " << high << "]";
    }
    EXPECT_TRUE(ours == library);
}

// Floats over ranges of either sign, one value wide and none wide, and the tests' temperatures.
TEST(UniformFloat, IsTheLibrarys) {
    const std::pair<float, float> ranges[] = {
        {0.0f, 1.0f}, {-300.0f, 2500.0f}, {-273.0f, 5000.0f}, {-400.0f, 5200.0f},
        {2.0f, 2.0f}, {-1e30f, 1e30f},    {1.0f, 1.0000001f},
    };
    Mt19937 ours(5);
    Mt19937 library = ours;
    for (int k = 0; k < 1'000'000; ++k) {
        const auto [low, high] = ranges[static_cast<std::size_t>(k) % std::size(ranges)];
        const float mine = uniform_float(ours, low, high);
        const float theirs = std::uniform_real_distribution<float>(low, high)(library);
        ASSERT_EQ(std::memcmp(&mine, &theirs, sizeof mine), 0)
            << "draw " << k << " over [" << low << ", " << high << "]: " << mine << ", " << theirs;
        ASSERT_TRUE(same_place(ours, library)) << "draw " << k;
    }
}

// Every chance the catalogue's reactions and traits roll, as the step hands it over (a float),
// and the ends: none, the smallest there is, an even one and a certainty, each drawn the library's
// way even where the outcome is certain.
TEST_F(DistributionsTest, BernoulliDrawsAreTheLibrarys) {
    std::set<double> chances = {0.0, std::numeric_limits<double>::denorm_min(), 1e-12, 0.5, 1.0};
    const Catalogue& builtin = *builtin_catalogue();
    for (const Reaction& reaction : builtin.reactions) {
        chances.insert(reaction.chance);
    }
    for (std::size_t m = 0; m < builtin.count; ++m) {
        const MaterialTraits& traits = builtin.traits[static_cast<MaterialID>(m)];
        for (const float chance : {traits.catch_chance, traits.give_off_chance, traits.clone_chance,
                                   traits.sprout_chance, traits.drink_chance, traits.grow_chance}) {
            chances.insert(chance);
        }
    }
    ASSERT_GT(chances.size(), 6u);

    Mt19937 ours(7);
    Mt19937 library = ours;
    for (const double p : chances) {
        int came_up = 0;
        constexpr int draws = 100'000;
        for (int k = 0; k < draws; ++k) {
            const bool mine = bernoulli(ours, p);
            ASSERT_EQ(mine, std::bernoulli_distribution(p)(library)) << "p " << p << ", draw " << k;
            ASSERT_TRUE(same_place(ours, library)) << "p " << p << ", draw " << k;
            came_up += mine;
        }
        // And they are what they say: within six standard deviations of p.
        const double expected = p * draws;
        EXPECT_NEAR(came_up, expected, 6.0 * std::sqrt(expected * (1.0 - p)) + 1.0) << "p " << p;
    }
    EXPECT_TRUE(ours == library);
}

// Every behavior's weights for its nine moves, and random tables with zeros, single weights and
// weights that hardly register beside the others: the pick and the words taken. Fewer than two
// weights take no word at all.
TEST_F(DistributionsTest, DiscreteDrawsAreTheLibrarys) {
    std::vector<std::vector<int>> tables = {{}, {5}, {0, 3}, {3, 0}, {1, 1000000}, {1000000, 1}};
    // Random ones, each with a weight above zero somewhere.
    for (const Behavior& behavior : behaviors.data) {
        tables.emplace_back(behavior.movement_weights.begin(), behavior.movement_weights.end());
    }
    Mt19937 shaper(99);
    for (int t = 0; t < 200; ++t) {
        std::vector<int> weights(1 + uniform_int(shaper, 0, 11));
        for (int& weight : weights) {
            const bool zero = uniform_int(shaper, 0, 3) == 0;
            weight = zero ? 0 : uniform_int(shaper, 1, 1 << uniform_int(shaper, 0, 20));
        }
        const int last = static_cast<int>(weights.size()) - 1;
        weights[static_cast<std::size_t>(uniform_int(shaper, 0, last))] += 1;
        tables.push_back(weights);
    }

    Mt19937 ours(31337);
    Mt19937 library = ours;
    for (const std::vector<int>& weights : tables) {
        const DiscreteDraw mine(weights);
        std::discrete_distribution<int> theirs(weights.begin(), weights.end());
        for (int k = 0; k < 20'000; ++k) {
            const auto table = &weights - tables.data();
            ASSERT_EQ(mine(ours), theirs(library)) << "table " << table << ", draw " << k;
            ASSERT_TRUE(same_place(ours, library)) << "table " << table << ", draw " << k;
        }
    }
    EXPECT_TRUE(ours == library);
}

// The canonical value of two words, as the library's generate_canonical makes it from the same
// engine.
TEST(Canonical, IsTheLibrarys) {
    Mt19937 ours(1);
    Mt19937 library = ours;
    for (int k = 0; k < 1'000'000; ++k) {
        ASSERT_EQ(canonical(ours), (std::generate_canonical<double, 53>(library))) << "draw " << k;
    }
    EXPECT_TRUE(ours == library);
}

}  // namespace

#endif
