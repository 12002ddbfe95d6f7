#include "sand/mt19937.hpp"

namespace {

constexpr std::size_t shift = 397;
constexpr std::uint32_t upper_mask = 0x80000000u;
constexpr std::uint32_t lower_mask = 0x7fffffffu;
constexpr std::uint32_t matrix = 0x9908b0dfu;

}  // namespace

bool Mt19937::State::well_formed() const {
    if (used > state_size) {
        return false;
    }
    // The recurrence reads only the top bit of the first word; with it and all the others zero
    // every later word is zero too.
    if ((words[0] & upper_mask) != 0) {
        return true;
    }
    for (std::size_t i = 1; i < state_size; ++i) {
        if (words[i] != 0) {
            return true;
        }
    }
    return false;
}

void Mt19937::seed(result_type value) {
    state.words[0] = value;
    for (std::size_t i = 1; i < state_size; ++i) {
        const std::uint32_t previous = state.words[i - 1];
        state.words[i] =
            1812433253u * (previous ^ (previous >> 30)) + static_cast<std::uint32_t>(i);
    }
    state.used = state_size;
}

void Mt19937::twist() {
    std::array<std::uint32_t, state_size>& x = state.words;
    for (std::size_t i = 0; i < state_size; ++i) {
        const std::uint32_t y = (x[i] & upper_mask) | (x[(i + 1) % state_size] & lower_mask);
        // The matrix is added exactly when the low bit is set, without a branch on it.
        x[i] = x[(i + shift) % state_size] ^ (y >> 1) ^ (matrix & (0u - (y & 1u)));
    }
    state.used = 0;
}
