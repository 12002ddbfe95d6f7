#pragma once

#include "random/distributions.hpp"
#include "sand/particles.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// Neighbour k (in move order, the particle's own cell left out) is open when bit k is set.
constexpr std::size_t open_sets = 256;
// The moves a behavior may take with a set of open neighbours, and how one draw picks among them
// as a discrete distribution over their weights does. A draw takes two words from gen, the first
// as the low half of a 64-bit number u, and picks the open move numbered by how many thresholds u
// reaches: u reaches threshold k exactly when the distribution's k-th cumulative probability lies
// below the value the two words give (see canonical_from_words), so the pick and the words taken
// are the distribution's own. A single open move is taken without a draw, as the distribution
// returns its only outcome without one; with none, the particle stays. For those no threshold is
// within reach and every entry of moves is that one move, or staying.
struct MoveDraw {
    static constexpr std::size_t thresholds_kept = 8;
    // How many moves are open, staying among them when its weight is not zero.
    std::uint8_t count = 0;
    // The open moves in move order. The entries from the last reachable one on all repeat it, so
    // that u at its very top, which also reaches the unused thresholds, still picks that move.
    std::array<std::uint8_t, thresholds_kept + 1> moves{};
    // Non-decreasing; the unused ones are the largest u, which only that top value reaches.
    std::array<std::uint64_t, thresholds_kept> thresholds{};
};
// Every behavior's draw for every set of open neighbours.
using MoveDraws = Table<std::array<MoveDraw, open_sets>, BehaviorID>;

// The draws of every behavior of `behaviors`.
MoveDraws make_move_draws(const Table<Behavior, BehaviorID>& behaviors);

// The open move that a draw of `drawn` picks: the one numbered by how many thresholds it reaches.
// All eight are compared every time, the unused ones being out of reach.
inline int move_for_draw(const MoveDraw& draw, std::uint64_t drawn) {
    unsigned reached = 0;
    for (const std::uint64_t threshold : draw.thresholds) {
        reached += drawn >= threshold;
    }
    return draw.moves[reached];
}

// The move a particle takes among the open ones of `draw`, taking from `engine` exactly the words
// that std::discrete_distribution over their weights takes, and picking what it picks: two words
// when there is a choice, none otherwise. Whether there is a choice changes from visit to visit
// like a coin toss, so it decides nothing by a branch: with one open move or none every threshold
// is out of reach and every entry of moves is that move, or staying.
inline int pick_move(const MoveDraw& draw, Mt19937& engine) {
    return move_for_draw(draw, engine.two_words_if(draw.count >= 2));
}
