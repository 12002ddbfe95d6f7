#include "step/material_pass.hpp"

#include "step/draws.hpp"
#include "step/mechanisms.hpp"
#include "step/neighbors.hpp"
#include "step/particle_turn.hpp"
#include "step/rings.hpp"
#include "step/sleep.hpp"
#include "step/step_tables.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

namespace step {
namespace {

// The neighbours of any cell, from its neighbour list.
Neighbors listed_neighbors(int x, int y, int width, int height) {
    Neighbors neighbors;
    for (int move = 0; move < block_moves; ++move) {
        const int nx = x + move_columns[static_cast<std::size_t>(move)];
        const int ny = y + move_rows[static_cast<std::size_t>(move)];
        if (move != stay_move && nx >= 0 && nx < width && ny >= 0 && ny < height) {
            neighbors.cells[neighbors.count] = {nx, ny};
            neighbors.indices[neighbors.count] = ny * width + nx;
            ++neighbors.count;
        }
    }
    return neighbors;
}

// The particle's mechanisms, with its neighbours read through the ring that fits where it is.
// Under the natural rules, whether the turn changed the particle or any cell around it (see
// ParticleTurn::changed); false under the classic rules.
template <bool Natural, class Draws>
bool run_turn(StepWorld& world, int x, int y, int index, const MaterialMechanisms& rules,
              Draws& draws) {
    if (x > 0 && x < world.width - 1 && y > 0 && y < world.height - 1) {
        const InsideRing ring{index, world.width};
        ParticleTurn<InsideRing, Natural, Draws> turn(world, index, ring, draws);
        run_mechanisms(turn, rules);
        if constexpr (Natural) {
            return turn.changed();
        }
    } else {
        const Neighbors neighbors = listed_neighbors(x, y, world.width, world.height);
        const ListedRing ring{neighbors, y, x};
        ParticleTurn<ListedRing, Natural, Draws> turn(world, index, ring, draws);
        run_mechanisms(turn, rules);
        if constexpr (Natural) {
            return turn.changed();
        }
    }
    return false;
}

// Whether any cell around (x, y) has been changed by the pass in this step: the turn takes such
// a cell for what it was, and from the next step it counts for what it is.
bool fresh_around(const StepWorld& world, int x, int y) {
    unsigned marks = 0;
    if (x > 0 && x < world.width - 1 && y > 0 && y < world.height - 1) {
        const Particle* const middle = world.cells + static_cast<std::ptrdiff_t>(y) * world.width;
        for (const Particle* const row : {middle - world.width, middle, middle + world.width}) {
            marks |= row[x - 1].pass_marks | row[x].pass_marks | row[x + 1].pass_marks;
        }
        return (marks & pass_fresh) != 0;
    }
    for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, world.height - 1); ++ny) {
        const Particle* const row = world.cells + static_cast<std::ptrdiff_t>(ny) * world.width;
        for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, world.width - 1); ++nx) {
            marks |= row[nx].pass_marks;
        }
    }
    return (marks & pass_fresh) != 0;
}

// The particle at (x, y), if it still holds `material`, does what the pass says; Natural: if it
// has not acted or been changed yet.
template <bool Natural>
void act(StepWorld& world, int x, int y, MaterialID material) {
    const int index = y * world.width + x;
    Particle& particle = world.cells[index];
    // A particle that an earlier one of the pass has changed waits for its next step.
    if (particle.material != material) {
        return;
    }
    const MaterialMechanisms& rules = world.tables.mechanisms->materials[material];
    if constexpr (Natural) {
        // Nor does one act twice, having risen into a row the pass has still to see.
        if ((particle.pass_marks & (pass_acted | pass_fresh)) != 0) {
            return;
        }
        particle.pass_marks |= pass_acted;
        const bool fresh = fresh_around(world, x, y);
        CellDraws draws(world.draws, index);
        const bool changed = run_turn<true>(world, x, y, index, rules, draws);
        ChunkActivity& activity = *world.activity;
        // A conductor's spark lives and rests by the step count, with no write to show for it,
        // and a battery sparks on a beat of it: their chunks never sleep.
        activity.uncertain |= draws.was_uncertain() || fresh || rules.electricity.conductor;
        if (changed) {
            activity.wrote(x - 1, y - 1);
            activity.wrote(x + 1, y + 1);
        }
    } else {
        EngineDraws draws(world.engine);
        run_turn<false>(world, x, y, index, rules, draws);
    }
}

// The row's particles sorted by material, as they stand when the pass begins: one run of places
// for each active material, and one more where every other particle goes unread, so that sorting
// takes no branch on what a cell holds. Taking the materials one after another, rather than the
// row's cells in order, keeps every test of what a material does going the same way for a whole
// run (callgrind, every material 256 by 128: 1.06 against 1.50 mispredicted branches a cell).
// Under the natural rules each material's particles are then taken from one end or the other by
// turns, so that neither side of a row goes first in every step. The cells x0 to x1 - 1 of the
// row.
template <bool Natural>
void sorted_pass(StepWorld& world, int y, int x0, int x1) {
    const int width = world.width;
    const StepTables& tables = world.tables;
    const std::size_t runs = tables.active_materials.size();
    const Particle* const row = world.cells + static_cast<std::ptrdiff_t>(y) * width;
    std::array<int, material_capacity + 1> counts;
    std::fill_n(counts.begin(), runs + 1, 0);
    // The row above has not been read since the step began, and the pass reaches it out of
    // order, where the hardware does not see it coming: it is fetched a line at a time while the
    // row is sorted (every material 576 by 288: 84.7 against 88.5 ns a particle, fastest of 16
    // runs each).
    const Particle* const above = y > 0 ? row - width : row;
    for (int x = x0; x < x1; ++x) {
        if (!Natural && x % 4 == 0) {
            __builtin_prefetch(above + x);
        }
        const std::size_t slot = tables.active_slots[row[x].material];
        world.row_order[slot * static_cast<std::size_t>(width) +
                        static_cast<std::size_t>(counts[slot]++)] = x;
    }
    const bool leftward = Natural && world.step_count % 2 != 0;
    for (std::size_t slot = 0; slot < runs; ++slot) {
        const MaterialID material = tables.active_materials[slot];
        const int* const places = world.row_order + slot * static_cast<std::size_t>(width);
        const int count = counts[slot];
        for (int i = 0; i < count; ++i) {
            act<Natural>(world, places[leftward ? count - 1 - i : i], y, material);
        }
    }
}

}  // namespace

std::size_t row_order_size(const StepTables& tables, int width) {
    return (tables.active_materials.size() + 1) * static_cast<std::size_t>(width);
}

// Flattened as the step is: every mechanism is inlined into the pass.
[[gnu::flatten]] void material_pass(StepWorld& world, int y) {
    sorted_pass<false>(world, y, 0, world.width);
}

[[gnu::flatten]] void natural_material_pass(StepWorld& world, int y, int x0, int x1) {
    sorted_pass<true>(world, y, x0, x1);
}

void material_pass_plain(StepWorld& world, int y) {
    std::vector<MaterialID> held;
    for (int x = 0; x < world.width; ++x) {
        held.push_back(world.cells[y * world.width + x].material);
    }
    for (const MaterialID material : world.tables.active_materials) {
        for (int x = 0; x < world.width; ++x) {
            if (held[static_cast<std::size_t>(x)] == material) {
                act<false>(world, x, y, material);
            }
        }
    }
}

}  // namespace step
