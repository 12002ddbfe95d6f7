/*
 * Turns engine words into doubles and weighted choices. The constructor stores running
 * probabilities once, and each draw searches them with a fresh value.
 */
#include "random/distributions.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

double canonical_from_words(std::uint32_t first, std::uint32_t second) {
    // Word by word as the library does it: each word scaled by the range of the words before it,
    // added to a double, and the total scaled into [0, 1).
    constexpr double word_range = 4294967296.0;
    double sum = 0.0;
    double scale = 1.0;
    sum += static_cast<double>(first) * scale;
    scale *= word_range;
    // The full sum can need 64 bits but a double holds 53, so it may round; two words of all ones
    // reach exactly 1 after scaling.
    sum += static_cast<double>(second) * scale;
    scale *= word_range;
    const double value = sum / scale;
    return value >= 1.0 ? std::nextafter(1.0, 0.0) : value;
}

// Weights 1 and 3 give 0.25 and 1.
std::vector<double> cumulative_probabilities(const std::vector<int>& weights) {
    const double sum = std::accumulate(weights.begin(), weights.end(), 0.0);
    std::vector<double> cumulative;
    double running = 0.0;
    for (const int weight : weights) {
        running = cumulative.empty() ? weight / sum : running + weight / sum;
        cumulative.push_back(running);
    }
    if (!cumulative.empty()) {
        cumulative.back() = 1.0;
    }
    return cumulative;
}

DiscreteDraw::DiscreteDraw(const std::vector<int>& weights) {
    if (weights.size() >= 2) {
        cumulative = cumulative_probabilities(weights);
    }
}

int DiscreteDraw::operator()(Mt19937& engine) const {
    if (cumulative.empty()) {
        return 0;
    }
    const double value = canonical(engine);
    // Finds the first entry not below the value: with 0.25 and 1, a value of 0.3 gives 1. The
    // value stays under the last entry, so the search cannot run off the end.
    return static_cast<int>(std::lower_bound(cumulative.begin(), cumulative.end(), value) -
                            cumulative.begin());
}
