#include "catalogue/move_draw.hpp"

#include <algorithm>
#include <limits>
#include <map>
#include <optional>

namespace {

// The smallest u whose two words give a value above `cumulative`, or nothing when no u does. The
// value grows with u, so a binary search finds it.
std::optional<std::uint64_t> first_draw_above(double cumulative) {
    const auto above = [cumulative](std::uint64_t u) {
        return cumulative < canonical_from_words(static_cast<std::uint32_t>(u),
                                                 static_cast<std::uint32_t>(u >> 32));
    };
    std::uint64_t low = 0;
    std::uint64_t high = std::numeric_limits<std::uint64_t>::max();
    if (!above(high)) {
        return std::nullopt;
    }
    while (low < high) {
        const std::uint64_t middle = low + (high - low) / 2;
        if (above(middle)) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return low;
}

// A draw's thresholds for a list of weights, and how many of them some draw reaches.
struct Thresholds {
    std::array<std::uint64_t, MoveDraw::thresholds_kept> values{};
    std::size_t reachable = 0;
};

Thresholds thresholds_for(const std::vector<int>& weights) {
    Thresholds thresholds;
    thresholds.values.fill(std::numeric_limits<std::uint64_t>::max());
    const std::vector<double> cumulative = cumulative_probabilities(weights);
    // The last cumulative probability is 1, which no value reaches: it takes no threshold.
    for (std::size_t k = 0; k + 1 < cumulative.size(); ++k) {
        const std::optional<std::uint64_t> threshold = first_draw_above(cumulative[k]);
        if (!threshold) {
            break;
        }
        thresholds.values[k] = *threshold;
        ++thresholds.reachable;
    }
    return thresholds;
}

}  // namespace

MoveDraws make_move_draws(const Table<Behavior, BehaviorID>& behaviors) {
    // Most open sets of a behavior leave the same moves open as others do: each list of weights
    // has its thresholds worked out once.
    MoveDraws move_draws;
    std::map<std::vector<int>, Thresholds> by_weights;
    for (std::size_t b = 0; b < behaviors.data.size(); ++b) {
        const std::vector<std::uint8_t>& weights = behaviors.data[b].movement_weights;
        for (std::size_t open = 0; open < open_sets; ++open) {
            MoveDraw& draw = move_draws.data[b][open];
            draw = MoveDraw{};
            std::vector<int> open_weights;
            for (std::size_t move = 0; move < weights.size() && move < draw.moves.size(); ++move) {
                // The bit of a neighbour: moves after the particle's own cell sit one lower.
                const std::size_t neighbor = move < 4 ? move : move - 1;
                const bool is_open = move == 4 || ((open >> neighbor) & 1u) != 0;
                if (weights[move] != 0 && is_open) {
                    draw.moves[draw.count++] = static_cast<std::uint8_t>(move);
                    open_weights.push_back(weights[move]);
                }
            }
            if (draw.count < 2) {
                draw.thresholds.fill(std::numeric_limits<std::uint64_t>::max());
                draw.moves.fill(draw.count == 0 ? std::uint8_t{4} : draw.moves[0]);
                continue;
            }
            auto known = by_weights.find(open_weights);
            if (known == by_weights.end()) {
                known = by_weights.emplace(open_weights, thresholds_for(open_weights)).first;
            }
            const Thresholds& thresholds = known->second;
            draw.thresholds = thresholds.values;
            std::fill(draw.moves.begin() + static_cast<std::ptrdiff_t>(thresholds.reachable) + 1,
                      draw.moves.end(), draw.moves[thresholds.reachable]);
        }
    }
    return move_draws;
}
