#pragma once

#include "random/mt19937.hpp"

#include <cmath>
#include <cstdint>
#include <vector>

// Siltbox's own draws from its engine. Each gives, result for result and word for word, what
// GCC 12's libstdc++ (Debian 12's) gives from the same engine state: the standard leaves the
// distributions' algorithms to each library, and libc++ draws other values and takes other
// numbers of words, so a seeded world stepped with the library's own would step differently
// from one build to another.

// The value in [0, 1) that generate_canonical<double, 53> makes from two words of a 32-bit
// engine: the first word the low half, the sum rounded to double, and a result that would round
// up to 1 held just below it.
double canonical_from_words(std::uint32_t first, std::uint32_t second);

// generate_canonical<double, 53>: two words.
inline double canonical(Mt19937& engine) {
    // Separate statements keep the words in order.
    const std::uint32_t first = engine();
    const std::uint32_t second = engine();
    return canonical_from_words(first, second);
}

// uniform_int_distribution<int>(low, high), low <= high. For a range narrower than the engine's
// this is Lemire's nearly divisionless method: one word, and another only for the few words
// that would favour some results; the whole int range takes one word as it is.
inline int uniform_int(Mt19937& engine, int low, int high) {
    const std::uint32_t span = static_cast<std::uint32_t>(high) - static_cast<std::uint32_t>(low);
    if (span == Mt19937::max()) {
        return static_cast<int>(static_cast<std::uint32_t>(low) + engine());
    }
    const std::uint32_t range = span + 1;
    std::uint64_t product = std::uint64_t{engine()} * range;
    auto below = static_cast<std::uint32_t>(product);
    if (below < range) {
        const std::uint32_t threshold = -range % range;
        while (below < threshold) {
            product = std::uint64_t{engine()} * range;
            below = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<int>(static_cast<std::uint32_t>(low) +
                            static_cast<std::uint32_t>(product >> 32));
}

// uniform_real_distribution<float>(low, high): one word, made a float in [0, 1) as
// generate_canonical<float, 24> makes it, scaled and moved in float.
inline float uniform_float(Mt19937& engine, float low, float high) {
    float unit = static_cast<float>(engine()) / 4294967296.0f;
    if (unit >= 1.0f) {
        unit = std::nextafter(1.0f, 0.0f);
    }
    return unit * (high - low) + low;
}

// bernoulli_distribution(p): always two words, even where p makes the outcome certain.
inline bool bernoulli(Mt19937& engine, double p) {
    return canonical(engine) < p;
}

// The cumulative probabilities that discrete_distribution works out for the given weights: each
// weight over their sum in double, summed in order, the last set to exactly 1.
std::vector<double> cumulative_probabilities(const std::vector<int>& weights);

// discrete_distribution<int> over a list of weights, at least one of them above zero: two words
// a draw, and none when there are fewer than two weights (the first outcome, 0, is then certain).
class DiscreteDraw {
public:
    explicit DiscreteDraw(const std::vector<int>& weights);
    int operator()(Mt19937& engine) const;

private:
    // Empty for fewer than two weights, as the library keeps it.
    std::vector<double> cumulative;
};
