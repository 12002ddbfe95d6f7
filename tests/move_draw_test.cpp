#include "catalogue/move_draw.hpp"
#include "catalogue/catalogue.hpp"
#include "random/mt19937.hpp"
#include "sand/particles.hpp"
#include "support/catalogue.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr int stay = 4;

// The moves a behavior's particle may take with a set of open neighbours, and their weights, in
// move order: a move with a weight, and either staying or a neighbour whose bit is set.
struct Candidates {
    std::vector<int> moves;
    std::vector<int> weights;
};

Candidates candidates(BehaviorID behavior, unsigned open) {
    Candidates c;
    const std::vector<std::uint8_t>& weights = behaviors[behavior].movement_weights;
    for (int move = 0; move < 9; ++move) {
        const int neighbor = move < stay ? move : move - 1;
        const bool is_open = move == stay || ((open >> neighbor) & 1u) != 0;
        if (weights[static_cast<std::size_t>(move)] != 0 && is_open) {
            c.moves.push_back(move);
            c.weights.push_back(weights[static_cast<std::size_t>(move)]);
        }
    }
    return c;
}

// The move the library's own distribution, built afresh, picks with `engine`.
template <typename Engine>
int library_move(const Candidates& c, Engine& engine) {
    if (c.moves.empty()) {
        return stay;
    }
    std::discrete_distribution<int> dist(c.weights.begin(), c.weights.end());
    return c.moves[static_cast<std::size_t>(dist(engine))];
}

// An engine of 32-bit words that hands out the words it is given, in order.
class ScriptedWords {
public:
    using result_type = std::uint32_t;
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return std::numeric_limits<result_type>::max(); }
    void push(std::uint64_t u) {
        words.push_back(static_cast<result_type>(u));
        words.push_back(static_cast<result_type>(u >> 32));
    }
    result_type operator()() {
        const result_type word = words.front();
        words.pop_front();
        return word;
    }
    std::size_t left() const { return words.size(); }

private:
    std::deque<result_type> words;
};

class MoveDrawTest : public CatalogueTest {};

// The draws of the built-in behaviors, made once for the tests.
const MoveDraws& builtin_draws() {
    static const MoveDraws draws = make_move_draws(builtin_catalogue()->behaviors);
    return draws;
}

const BehaviorID all_behaviors[] = {BehaviorID::Solid, BehaviorID::Powder, BehaviorID::Liquid,
                                    BehaviorID::Gas};

// Every behavior, every set of open neighbours, engines at many places in their stream: the table's
// pick and where it leaves the engine are the library distribution's.
TEST_F(MoveDrawTest, PicksAndWordsTakenEqualTheLibrarysDistribution) {
    Mt19937 engine(2024);
    for (const BehaviorID behavior : all_behaviors) {
        for (unsigned open = 0; open < open_sets; ++open) {
            SCOPED_TRACE(testing::Message()
                         << "behavior " << static_cast<int>(behavior) << ", open set " << open);
            const Candidates c = candidates(behavior, open);
            const MoveDraw& draw = builtin_draws()[behavior][open];
            ASSERT_EQ(draw.count, c.moves.size());
            for (int trial = 0; trial < 64; ++trial) {
                Mt19937 fast = engine;
                Mt19937 library = engine;
                ASSERT_EQ(pick_move(draw, fast), library_move(c, library)) << "trial " << trial;
                ASSERT_TRUE(fast == library) << "trial " << trial;
                // Move on by an uneven number of words, so that draws straddle the engine's blocks.
                engine.discard(static_cast<unsigned long long>(1 + trial % 7));
            }
        }
    }
}

// A draw right at, just below and just above every threshold, and at both ends of the range,
// where rounding to double and the guard against reaching 1 decide: the same move. Where there is
// no choice, whatever number the words would make picks the one move.
TEST_F(MoveDrawTest, DrawsBesideEveryThresholdPickAsTheLibraryDoes) {
    const std::uint64_t top = std::numeric_limits<std::uint64_t>::max();
    for (const BehaviorID behavior : all_behaviors) {
        for (unsigned open = 0; open < open_sets; ++open) {
            const MoveDraw& draw = builtin_draws()[behavior][open];
            std::vector<std::uint64_t> draws = {0, 1, top - 2048, top - 1024, top - 1, top};
            for (const std::uint64_t threshold : draw.thresholds) {
                if (threshold != top) {
                    draws.insert(draws.end(), {threshold - 1, threshold, threshold + 1});
                }
            }
            const Candidates c = candidates(behavior, open);
            for (const std::uint64_t u : draws) {
                SCOPED_TRACE(testing::Message() << "behavior " << static_cast<int>(behavior)
                                                << ", open set " << open << ", draw " << u);
                ScriptedWords library;
                library.push(u);
                ASSERT_EQ(move_for_draw(draw, u), library_move(c, library));
                // Two words when there is a choice, none otherwise.
                EXPECT_EQ(library.left(), c.moves.size() < 2 ? 2u : 0u);
            }
        }
    }
}

// The value the library compares with its cumulative probabilities, for words at the ends of the
// range: the second word is the high half, and what would round to 1 stays just below it.
TEST(CanonicalFromWords, MatchesTheLibrarysAtTheEnds) {
    const std::uint32_t ends[] = {0u,          1u,          0x7fffffffu, 0x80000000u,
                                  0xfffffbffu, 0xfffffc00u, 0xfffffffeu, 0xffffffffu};
    for (const std::uint32_t low : ends) {
        for (const std::uint32_t high : ends) {
            ScriptedWords words;
            words.push(std::uint64_t{high} << 32 | low);
            const double library = std::generate_canonical<double, 53>(words);
            EXPECT_EQ(canonical_from_words(low, high), library) << low << ", " << high;
        }
    }
    EXPECT_LT(canonical_from_words(0xffffffffu, 0xffffffffu), 1.0);
}

TEST(CumulativeProbabilities, AreTheLibrarysSumsWithTheLastExactlyOne) {
    const std::vector<int> weights = {5, 10, 20, 10};
    const std::vector<double> cumulative = cumulative_probabilities(weights);
    ASSERT_EQ(cumulative.size(), 4u);
    EXPECT_EQ(cumulative[0], 5.0 / 45.0);
    EXPECT_EQ(cumulative[1], 5.0 / 45.0 + 10.0 / 45.0);
    EXPECT_EQ(cumulative[2], 5.0 / 45.0 + 10.0 / 45.0 + 20.0 / 45.0);
    EXPECT_EQ(cumulative[3], 1.0);
}

}  // namespace
