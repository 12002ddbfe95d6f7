#pragma once

#include <cstdint>

// Draws that are a pure function of where and when they are taken, not of how many draws came
// before: the world's seed, the step, the cell and what the draw is for are hashed together into
// the word. Any part of a world can so be stepped apart from the rest, in any order, and give the
// same bytes.

// What a draw is for: two draws of one cell in one step for different purposes are independent.
enum class DrawPurpose : std::uint32_t {
    RowDirection,
    Move,
    Flow,
    Mechanism,
    Color,
    Air,
};

// A strong 64-bit mix (the finaliser of SplitMix64): every bit of the result depends on every bit
// of the input.
constexpr std::uint64_t mix_bits(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    x ^= x >> 31;
    return x;
}

// The draws of one step of a world.
class KeyedDraws {
public:
    constexpr KeyedDraws(std::uint64_t seed, std::uint64_t step)
        : step_key(mix_bits(mix_bits(seed + 0x9e3779b97f4a7c15ull) ^ step)) {}

    // The word for cell `cell` (its index in the grid) and `purpose`; `n` tells apart several
    // draws of one purpose at one cell in one step.
    constexpr std::uint64_t word(std::uint32_t cell, DrawPurpose purpose,
                                 std::uint32_t n = 0) const {
        const std::uint64_t what = (std::uint64_t{static_cast<std::uint32_t>(purpose)} << 56) ^
                                   (std::uint64_t{n} << 32) ^ cell;
        return mix_bits(step_key ^ mix_bits(what + 0x632be59bd9b4e019ull));
    }
    // True with probability p (0 never, 1 always).
    constexpr bool chance(std::uint32_t cell, DrawPurpose purpose, float p,
                          std::uint32_t n = 0) const {
        // 2^-32 steps: the top 32 bits against p scaled.
        const auto top = static_cast<std::uint32_t>(word(cell, purpose, n) >> 32);
        return static_cast<double>(top) < static_cast<double>(p) * 4294967296.0;
    }
    // A whole number in [0, range), range at least 1.
    constexpr std::uint32_t below(std::uint32_t cell, DrawPurpose purpose, std::uint32_t range,
                                  std::uint32_t n = 0) const {
        const auto top = word(cell, purpose, n) >> 32;
        return static_cast<std::uint32_t>((top * range) >> 32);
    }

private:
    std::uint64_t step_key;
};
