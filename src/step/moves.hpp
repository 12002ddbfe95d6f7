#pragma once

#include "catalogue/move_draw.hpp"
#include "platform/values.hpp"
#include "random/mt19937.hpp"
#include "sand/particles.hpp"
#include "step/step_tables.hpp"

#include <array>
#include <cstddef>

// Part of the step: included by the step's own files alone, so that every visit is inlined
// whole.

namespace step {

// The 3 x 3 block around a cell is numbered row by row from the row above, 0 to 8; move 4 is the
// cell itself. Neighbour lists give the other eight in this order, and movement numbers its moves
// by it. Small constant tables rather than a division by 3, so that with a known move the step is
// a constant, and with a drawn one a lookup (callgrind, churning 576 by 288: 4 fewer
// instructions a visit than working it out).
constexpr int block_moves = 9;
constexpr int stay_move = 4;
constexpr std::array<int, block_moves> move_columns = {-1, 0, 1, -1, 0, 1, -1, 0, 1};
constexpr std::array<int, block_moves> move_rows = {-1, -1, -1, 0, 0, 0, 1, 1, 1};
inline sf::Vector2i move_step(int move) {
    return {move_columns[static_cast<std::size_t>(move)],
            move_rows[static_cast<std::size_t>(move)]};
}

// The neighbour numbered k in a neighbour list (move order, the cell itself left out) and its
// place in storage relative to a cell away from the edges of a grid `width` cells wide.
constexpr int neighbor_move(int k) {
    return k < stay_move ? k : k + 1;
}
inline std::ptrdiff_t storage_step(int move, std::ptrdiff_t width) {
    const sf::Vector2i step = move_step(move);
    return step.y * width + step.x;
}

// The set of open neighbours, bit k for neighbour k: a particle enters only a cell it outweighs
// that has not moved yet in this step. Which cell states a mover may enter comes from its
// material's open_states, one entry per cell state; a cell of a wide material is weighed itself.
class OpenNeighbors {
public:
    OpenNeighbors(const StepTables& tables, const StepMaterial& mover)
        : tables(tables), mover(mover) {}
    void add(int k, const Particle& target) {
        const bool enters =
            is_wide(target.material)
                ? !target.moved && mover.density > tables.materials[target.material].density
                : mover.open_states[cell_state(target.material, target.moved)] != 0;
        open |= unsigned{enters} << k;
    }
    unsigned set() const { return open; }

private:
    const StepTables& tables;
    const StepMaterial& mover;
    unsigned open = 0;
};

// The move of a particle of `mover` with the neighbours of `open` open. The draw is looked up
// with the neighbours its behavior never enters cleared (see StepMaterial::weighted).
inline int draw_move(const StepTables& tables, const StepMaterial& mover, unsigned open,
                     Mt19937& engine) {
    return pick_move(tables.move_draws[mover.behavior][open & mover.weighted], engine);
}

}  // namespace step
