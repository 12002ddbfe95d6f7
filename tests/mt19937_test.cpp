#include "random/mt19937.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace {

// The engine must be std::mt19937 output for output: scenes and the recorded seeded runs depend
// on it, and so does every distribution that draws from it.
TEST(Mt19937, EveryOutputEqualsTheStandardEngines) {
    for (const std::uint32_t seed : {0u, 1u, 5489u, 0xdeadbeefu, 0xffffffffu}) {
        Mt19937 ours(seed);
        std::mt19937 standard(seed);
        // Several refills of the 624-word block.
        for (int i = 0; i < 5000; ++i) {
            ASSERT_EQ(ours(), standard()) << "seed " << seed << ", draw " << i;
        }
    }
    Mt19937 defaulted;
    std::mt19937 standard_default;
    EXPECT_EQ(defaulted(), standard_default());
}

TEST(Mt19937, DistributionsDrawTheSameValues) {
    Mt19937 ours(42);
    std::mt19937 standard(42);
    std::uniform_int_distribution<int> dist(-25, 25);
    std::uniform_int_distribution<int> wide(0, 1 << 30);
    for (int i = 0; i < 2000; ++i) {
        ASSERT_EQ(dist(ours), dist(standard));
        ASSERT_EQ(wide(ours), wide(standard));
    }
}

TEST(Mt19937, ARestoredStateContinuesTheSameSequence) {
    Mt19937 engine(7);
    engine.discard(1000);
    const Mt19937::State saved = engine.get_state();
    std::uint32_t expected[700];
    for (std::uint32_t& value : expected) {
        value = engine();
    }
    Mt19937 other(99);
    EXPECT_NE(other, engine);
    other.set_state(saved);
    for (const std::uint32_t value : expected) {
        ASSERT_EQ(other(), value);
    }
    EXPECT_EQ(other, engine);
}

// A scene can be saved between any two draws: the state taken at every position of two blocks
// says how many words of its block are used, and an engine given it goes on exactly as the
// standard engine does from there.
TEST(Mt19937, TheStateAtEveryPositionResumesTheStandardSequence) {
    Mt19937 ours(2026);
    std::mt19937 standard(2026);
    for (std::uint32_t drawn = 0; drawn <= 2 * Mt19937::state_size + 1; ++drawn) {
        const Mt19937::State state = ours.get_state();
        const std::uint32_t used = drawn == 0 ? 624u : (drawn - 1) % 624 + 1;
        ASSERT_EQ(state.used, used) << "after " << drawn << " draws";
        Mt19937 resumed(1);
        resumed.set_state(state);
        std::mt19937 ahead = standard;
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(resumed(), ahead()) << "after " << drawn << " draws";
        }
        ASSERT_EQ(ours(), standard());
    }
}

TEST(Mt19937, WellFormedStates) {
    Mt19937::State state = Mt19937(3).get_state();
    EXPECT_TRUE(state.well_formed());
    state.used = 0;
    EXPECT_TRUE(state.well_formed());
    state.used = Mt19937::state_size + 1;
    EXPECT_FALSE(state.well_formed());

    // Only the top bit of the first word takes part in the recurrence.
    Mt19937::State zeros;
    zeros.words.fill(0);
    zeros.words[0] = 0x7fffffffu;
    EXPECT_FALSE(zeros.well_formed());
    zeros.words[0] = 0x80000000u;
    EXPECT_TRUE(zeros.well_formed());
    zeros.words[0] = 0;
    zeros.words[623] = 1;
    EXPECT_TRUE(zeros.well_formed());
}

}  // namespace

// Two words at once are the next two outputs, taken or left as asked, at every place a block can
// be in, across its end too.
TEST(Mt19937, TwoWordsAreTheNextTwoOutputsTakenOnlyWhenAsked) {
    Mt19937 engine(31);
    for (int position = 0; position < 1300; ++position) {
        SCOPED_TRACE(position);
        Mt19937 calls = engine;
        const std::uint64_t low = calls();
        const std::uint64_t expected = low | std::uint64_t{calls()} << 32;
        Mt19937 left = engine;
        left.two_words_if(false);
        ASSERT_TRUE(left == engine);
        Mt19937 taken = engine;
        ASSERT_EQ(taken.two_words_if(true), expected);
        ASSERT_TRUE(taken == calls);
        engine();
    }
}
