#pragma once

#include "sand/particles.hpp"
#include "step/heat.hpp"
#include "step/moves.hpp"
#include "step/step_tables.hpp"
#include "tunables/tunables.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "step/wide_float.hpp"

// Part of the step: included by the step's own files alone, so that every visit is inlined
// whole.

// The 3 x 3 block around the visited cell, as the visits along one row keep it from each visit to
// the next. A visit's move decides what the next visit sees of six of its neighbours, and read
// back from the grid that would wait for the move's stores to land: each visit would stand in
// line behind the last one's (visits three cells apart, which share no cell, ran 1.7 times as
// fast). So what the block's cells hold is read from the grid once, as their column enters the
// block, and from then on kept here, changed as the visits change the grid (churning 576 by 288:
// 20.4 against 25.5 ns a particle, although a visit takes 290 instructions instead of 189).
// Positions are numbered as moves are: row by row from the row above, 4 the visited cell.
namespace step {

struct SweepBlock {
    // The cell state (see cell_state) of each position, six bits each from position 0 up.
    std::uint64_t states;
    // The temperatures of the row above, the visited row and the row below: lanes 0 to 2 are the
    // column to the left, the visited column and the column to the right. Lane 3 repeats lane 2.
    WideFloat temps[3];
};

constexpr unsigned state_bits = cell_code_bits + 1;
static_assert(state_bits * block_moves <= 64, "the block's states fit in 64 bits");
constexpr std::uint64_t state_mask = (1u << state_bits) - 1;
constexpr unsigned own_shift = state_bits * stay_move;

// `field` repeated in the state of every position of the block.
constexpr std::uint64_t spread(unsigned field) {
    std::uint64_t states = 0;
    for (int position = 0; position < block_moves; ++position) {
        states |= static_cast<std::uint64_t>(field) << (state_bits * position);
    }
    return states;
}

inline unsigned state_at(std::uint64_t states, int position) {
    return static_cast<unsigned>(states >> (state_bits * static_cast<unsigned>(position)) &
                                 state_mask);
}

// Whether any position of the block holds a wide material: its code plus one carries into the
// moved bit of its field, and no other code's does.
inline bool block_holds_wide(std::uint64_t states) {
    return (((states & spread(wide_code)) + spread(1u)) & spread(1u << cell_code_bits)) != 0;
}

inline MaterialID material_of(unsigned state) {
    return cell_state_material(state);
}
inline bool moved_of(unsigned state) {
    return cell_state_moved(state);
}

// The block around `cell`, read whole from the grid.
// A cell's state in the block: in a row where a wide material may be, with the wide code for
// one (see block_holds_wide); elsewhere every material has a code of its own, and nothing is
// spent on the question.
template <bool Wide>
inline unsigned block_state(const Particle& p) {
    return Wide ? cell_state_any(p.material, p.moved) : cell_state(p.material, p.moved);
}

template <bool Wide>
inline SweepBlock read_block(const Particle* cell, std::ptrdiff_t width) {
    SweepBlock block{};
    for (int row = 0; row < 3; ++row) {
        const Particle* left = cell + (row - 1) * width - 1;
        for (int column = 0; column < 3; ++column) {
            const Particle& p = left[column];
            block.states |= static_cast<std::uint64_t>(block_state<Wide>(p))
                            << (state_bits * static_cast<unsigned>(3 * row + column));
        }
        block.temps[row] = wide_set(left[0].temp, left[1].temp, left[2].temp, left[2].temp);
    }
    return block;
}

// Moves the block one cell to the right: `column` is the middle cell of the column that enters.
template <bool Wide>
inline void slide_block(SweepBlock& block, const Particle* column, std::ptrdiff_t width) {
    // Each row's left and middle take what its middle and right held; the right is read.
    constexpr std::uint64_t entering = state_mask << (state_bits * 2) |
                                       state_mask << (state_bits * 5) |
                                       state_mask << (state_bits * 8);
    std::uint64_t states = (block.states >> state_bits) & ~entering;
    for (int row = 0; row < 3; ++row) {
        const Particle& p = column[(row - 1) * width];
        states |= static_cast<std::uint64_t>(block_state<Wide>(p))
                  << (state_bits * static_cast<unsigned>(3 * row + 2));
        block.temps[row] = slide_in_right(block.temps[row], p.temp);
    }
    block.states = states;
}

// Moves the block one cell to the left: `column` is the middle cell of the column that enters.
template <bool Wide>
inline void slide_block_left(SweepBlock& block, const Particle* column, std::ptrdiff_t width) {
    // Each row's middle and right take what its left and middle held; the left is read.
    constexpr std::uint64_t entering =
        state_mask | state_mask << (state_bits * 3) | state_mask << (state_bits * 6);
    constexpr std::uint64_t kept = (std::uint64_t{1} << (state_bits * block_moves)) - 1;
    std::uint64_t states = (block.states << state_bits) & kept & ~entering;
    for (int row = 0; row < 3; ++row) {
        const Particle& p = column[(row - 1) * width];
        states |= static_cast<std::uint64_t>(block_state<Wide>(p))
                  << (state_bits * static_cast<unsigned>(3 * row));
        block.temps[row] = slide_in_left(block.temps[row], p.temp);
    }
    block.states = states;
}

// A whole cell, read and written in one piece. A read of a whole cell is not served straight from
// a store of one of its fields, nor a read of a field from a store of the whole cell: each waits
// until the store has reached the cache, so each cell a visit changes is written once, whole.
static_assert(sizeof(Particle) == 16 && offsetof(Particle, temp) == 4 &&
                  offsetof(Particle, moved) == 12,
              "a cell is one 16-byte vector: temperature in lane 1, the flag in 16-bit lane 6");

inline WideCell load_cell(const Particle* cell) {
    return cell_load(cell);
}

// The cell read field by field and put together: after stores to single fields, a read of the
// whole cell would wait until they reach the cache, while each field's read is served from its
// own store.
inline WideCell cell_from_fields(const Particle& cell) {
    std::uint32_t words[4];
    std::memcpy(&words[1], &cell.temp, 4);
    std::memcpy(&words[2], &cell.color, 4);
    words[0] = static_cast<std::uint32_t>(cell.material) | std::uint32_t{cell.state} << 8 |
               std::uint32_t{cell.pass_marks} << 16;
    words[3] = cell.moved;
    return cell_from_words(words[0], words[1], words[2], words[3]);
}

inline void store_cell(Particle* cell, WideCell bits) {
    cell_store(cell, bits);
}

inline WideCell with_temperature(WideCell cell, float temp) {
    return cell_with_float_1(cell, temp);
}

// What a whole cell holds.
inline MaterialID material_in(WideCell cell) {
    return static_cast<MaterialID>(cell_first_word(cell) & 0xffu);
}

// Puts `leaving`, the cell `from` as its visit leaves it, into `to` and what `to` held into
// `from`, and marks both moved, as swap does. With from equal to to the particle stays: its cell
// holds `leaving`, its moved flag clear. Written both ways whether the particle moves or stays:
// which it does is a coin toss (callgrind, churning 576 by 288: 0.42 fewer mispredicted branches
// a visit). Returns what `to` held.
inline WideCell exchange_cells(WideCell leaving, Particle* from, Particle* to) {
    const bool moves = from != to;
    const WideCell target = load_cell(to);
    store_cell(from, cell_with_half_6(target, moves));
    store_cell(to, cell_with_half_6(leaving, moves));
    return target;
}

// For each set of three cells (bit i for lane i), lanes of all ones where the bit is set.
alignas(16) const std::array<LaneMask, 8> lane_masks = [] {
    std::array<LaneMask, 8> masks{};
    for (std::size_t set = 0; set < masks.size(); ++set) {
        for (std::size_t i = 0; i < 3; ++i) {
            masks[set][i] = ((set >> i) & 1u) != 0 ? ~0u : 0u;
        }
    }
    return masks;
}();

// The set of open neighbours in the block, as OpenNeighbors finds it. A look-up of a pair of
// neighbours at once would take fewer instructions, but its table, 4 KiB for each material, left
// the cache in a world of many materials: a world of every material missed it about once a visit.
inline unsigned open_in_block(const StepMaterial& mover, std::uint64_t states) {
    const auto at = [&](unsigned position) {
        return unsigned{mover.open_states[(states >> (state_bits * position)) & state_mask]};
    };
    return at(0) | at(1) << 1 | at(2) << 2 | at(3) << 3 | at(5) << 4 | at(6) << 5 | at(7) << 6 |
           at(8) << 7;
}

// Heat exchange over the block, exactly as HeatExchange does it neighbour by neighbour: each
// difference and share is worked out for a whole row at once, with wide operations that round as
// float arithmetic does, and air's shares masked to +0, which leaves the sum as it was (the sum
// starts at +0 and so is never -0). The shares are then summed one at a time in list order.
// Returns the visited particle's new temperature.
inline float exchanged_temperature(const SweepBlock& block) {
    const WideFloat own = spread<1>(block.temps[1]);
    const WideFloat transfer = wide_splat(tunables.heat_share);
    // The moved bit of position p's field, after the code plus the wide code, is set where p holds
    // anything but air: any code from 1 up plus the wide code carries into it, air's does not,
    // and no field carries into the next (callgrind, churning 576 by 288: 20 fewer instructions a
    // visit than testing the fields one by one).
    constexpr std::uint64_t codes_only = spread(wide_code);
    constexpr std::uint64_t carried = spread(1u << cell_code_bits);
    const std::uint64_t occupied = ((block.states & codes_only) + codes_only) & carried;
    // A row's three bits, state_bits apart, gathered into three bits in a row by one
    // multiplication whose partial products never meet.
    constexpr std::uint64_t row_bits = 1u | 1u << state_bits | 1u << (2 * state_bits);
    constexpr std::uint64_t gather = 1u << (2 * state_bits) | 1u << (state_bits + 1) | 1u << 2;
    WideFloat shares[3];
    for (unsigned row = 0; row < 3; ++row) {
        const std::uint64_t bits = (occupied >> (state_bits * 3 * row + cell_code_bits)) & row_bits;
        const unsigned set = static_cast<unsigned>((bits * gather) >> (2 * state_bits)) & 7u;
        const WideFloat difference = block.temps[row] - own;
        shares[row] = wide_keep(lane_masks[set], difference * transfer);
    }
    float sum = 0.0f;
    sum = sum + lane<0>(shares[0]);
    sum = sum + lane<1>(shares[0]);
    sum = sum + lane<2>(shares[0]);
    sum = sum + lane<0>(shares[1]);
    sum = sum + lane<2>(shares[1]);
    sum = sum + lane<0>(shares[2]);
    sum = sum + lane<1>(shares[2]);
    sum = sum + lane<2>(shares[2]);
    return clamp_temperature(lane<1>(block.temps[1]) + sum);
}

// For each position, lanes of all ones at its place in its row.
alignas(16) const std::array<std::array<LaneMask, 3>, block_moves> position_masks = [] {
    std::array<std::array<LaneMask, 3>, block_moves> masks{};
    for (std::size_t p = 0; p < masks.size(); ++p) {
        masks[p][p / 3][p % 3] = ~0u;
    }
    return masks;
}();

inline const LaneMask& position_mask(int position, std::size_t row) {
    return position_masks[static_cast<std::size_t>(position)][row];
}

// Sets the temperature at `position` to `temp`, given in every lane.
inline void set_temperature(SweepBlock& block, int position, WideFloat temp) {
    for (std::size_t row = 0; row < 3; ++row) {
        block.temps[row] = wide_select(position_mask(position, row), temp, block.temps[row]);
    }
}

// The visited particle, now at `temp` (in every lane), has moved to position `move`, or stayed
// where `move` is the cell itself; `target` is what the grid held there before. The block
// changes as exchange_cells changed the grid. The target's temperature is taken from the cell
// read anyway rather than picked out of the block (callgrind, churning 576 by 288: 14 fewer
// instructions a visit).
inline void move_in_block(SweepBlock& block, int move, WideFloat temp, WideCell target) {
    // States: the two positions exchange their materials, and both are marked moved when they
    // differ.
    const unsigned at = state_bits * static_cast<unsigned>(move);
    const std::uint64_t target_state = (block.states >> at) & state_mask;
    const std::uint64_t own = (block.states >> own_shift) & state_mask;
    const bool moved = move != stay_move;
    std::uint64_t states = block.states & ~(state_mask << at) & ~(state_mask << own_shift);
    states |= std::uint64_t{cell_state(material_of(static_cast<unsigned>(own)), moved)} << at;
    states |= std::uint64_t{cell_state(material_of(static_cast<unsigned>(target_state)), moved)}
              << own_shift;
    block.states = states;

    // Temperatures: the visited cell takes the target's, then the target the visited
    // particle's, which leaves a particle that stays at its own new temperature.
    block.temps[1] = wide_select(position_mask(stay_move, 1), cell_float_1(target), block.temps[1]);
    set_temperature(block, move, temp);
}

}  // namespace step

namespace step {

// Exchanges two cells and marks both moved, as ParticleSimulation::swap does; with from equal to
// to the particle stays, and its cell is left exactly as it was.
inline void move_particle(Particle* from, Particle* to) {
    exchange_cells(load_cell(from), from, to);
}

}  // namespace step
