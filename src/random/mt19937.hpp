#pragma once

#include <array>
#include <cstdint>
#include <limits>

// The 32-bit Mersenne Twister with the standard MT19937 parameters: every output equals
// std::mt19937's for the same seed. It is our own so that its whole state can be read and written
// (a saved scene resumes exactly where the engine stood) without relying on how a standard
// library lays out its engine.
class Mt19937 {
public:
    using result_type = std::uint32_t;
    static constexpr std::size_t state_size = 624;
    static constexpr result_type default_seed = 5489u;

    // The whole state: the current block of words, and how many of them have been used. `used`
    // runs from 0 to state_size; at state_size the next draw first makes a new block.
    struct State {
        std::array<std::uint32_t, state_size> words{};
        std::uint32_t used = state_size;

        bool operator==(const State& other) const {
            return used == other.used && words == other.words;
        }
        bool operator!=(const State& other) const { return !(*this == other); }
        // A state the engine can run from: `used` within range, and not the one degenerate
        // block (every bit that takes part in the recurrence zero) that yields nothing but zeros.
        bool well_formed() const;
    };

    explicit Mt19937(result_type value = default_seed) { seed(value); }

    // The standard single-value seeding.
    void seed(result_type value);

    result_type operator()() {
        if (state.used >= state_size) {
            twist();
        }
        return outputs[state.used++];
    }

    // Two words as one number, the first the low half, as two calls would give them; taken only
    // when `take` is set, and otherwise left for the next draws (the number is then of no use).
    // Within a block whether they are taken costs no branch: a caller that draws or not by a coin
    // toss from call to call does not mispredict on it.
    std::uint64_t two_words_if(bool take) {
        if (state.used + 2 > state_size) {
            if (!take) {
                return 0;
            }
            const std::uint64_t low = (*this)();
            return low | std::uint64_t{(*this)()} << 32;
        }
        const std::uint64_t pair = outputs[state.used] | std::uint64_t{outputs[state.used + 1]}
                                                             << 32;
        state.used += 2 * static_cast<std::uint32_t>(take);
        return pair;
    }

    // One word, taken only when `take` is set, in the same way: otherwise it is left for the
    // next draw, and the word returned is of no use.
    result_type word_if(bool take) {
        if (state.used >= state_size) {
            if (!take) {
                return 0;
            }
            return (*this)();
        }
        const result_type word = outputs[state.used];
        state.used += static_cast<std::uint32_t>(take);
        return word;
    }

    void discard(unsigned long long count) {
        for (; count > 0; --count) {
            (*this)();
        }
    }

    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return std::numeric_limits<result_type>::max(); }

    const State& get_state() const { return state; }
    // The caller has checked the state with well_formed().
    void set_state(const State& value);

    bool operator==(const Mt19937& other) const { return state == other.state; }
    bool operator!=(const Mt19937& other) const { return !(*this == other); }

private:
    State state;
    // The tempered words of the current block: what the draws return, worked out for the whole
    // block at once whenever its words change (callgrind, churning 576 by 288: 9 fewer
    // instructions a draw than tempering each word as it is drawn).
    std::array<result_type, state_size> outputs{};

    void twist();
    void temper_block();

    static result_type temper(result_type y) {
        y ^= y >> 11;
        y ^= (y << 7) & 0x9d2c5680u;
        y ^= (y << 15) & 0xefc60000u;
        y ^= y >> 18;
        return y;
    }
};
