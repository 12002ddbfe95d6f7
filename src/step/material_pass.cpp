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
#include <cstring>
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
template <bool Natural, class Draws>
void run_turn(StepWorld& world, int x, int y, int index, const MaterialMechanisms& rules,
              Draws& draws) {
    if (x > 0 && x < world.width - 1 && y > 0 && y < world.height - 1) {
        const InsideRing ring{index, world.width};
        ParticleTurn<InsideRing, Natural, Draws> turn(world, index, ring, draws);
        run_mechanisms(turn, rules);
    } else {
        const Neighbors neighbors = listed_neighbors(x, y, world.width, world.height);
        const ListedRing ring{neighbors, y, x};
        ParticleTurn<ListedRing, Natural, Draws> turn(world, index, ring, draws);
        run_mechanisms(turn, rules);
    }
}

// The cells around (x, y) and itself, on the grid, as they stand, the pass marks left out: what a
// natural turn is compared with afterwards, to tell whether it changed anything. `fresh`: whether
// any of them the pass had changed in this step, which the turn takes for what it was and which
// counts for what it is from the next.
struct AroundCopy {
    // Raw bytes, so that no colour is constructed for a copy.
    std::array<std::array<unsigned char, sizeof(Particle)>, block_moves> cells{};
    bool fresh = false;

    AroundCopy(const StepWorld& world, int x, int y) {
        for (int move = 0; move < block_moves; ++move) {
            const int nx = x + move_columns[static_cast<std::size_t>(move)];
            const int ny = y + move_rows[static_cast<std::size_t>(move)];
            if (nx >= 0 && nx < world.width && ny >= 0 && ny < world.height) {
                const Particle& cell = world.cells[ny * world.width + nx];
                fresh = fresh || (cell.pass_marks & pass_fresh) != 0;
                auto& kept = cells[static_cast<std::size_t>(move)];
                std::memcpy(kept.data(), &cell, sizeof(Particle));
                kept[offsetof(Particle, pass_marks)] = 0;
                // Nor the padding, which no write of a field need keep.
                std::fill(kept.begin() + offsetof(Particle, pass_marks) + 1,
                          kept.begin() + offsetof(Particle, temp), 0);
                std::fill(kept.begin() + offsetof(Particle, velocity_y) + 1, kept.end(), 0);
            }
        }
    }
    bool operator==(const AroundCopy& other) const { return cells == other.cells; }
};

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
        const AroundCopy before(world, x, y);
        CellDraws draws(world.draws, index);
        run_turn<true>(world, x, y, index, rules, draws);
        ChunkActivity& activity = *world.activity;
        // A conductor's spark lives and rests by the step count, with no write to show for it,
        // and a battery sparks on a beat of it: their chunks never sleep.
        activity.uncertain |= draws.was_uncertain() || before.fresh || rules.electricity.conductor;
        if (!(AroundCopy(world, x, y) == before)) {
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
