#pragma once

#include "sand/particles.hpp"
#include "step/air_effects.hpp"
#include "step/changes.hpp"
#include "step/material_pass.hpp"
#include "step/moves.hpp"
#include "step/natural_flow.hpp"
#include "step/step.hpp"
#include "step/step_tables.hpp"
#include "step/sweep_block.hpp"
#include "tunables/tunables.hpp"

#include <cstddef>
#include <cstdint>

// Part of the step: included by the step's own files alone, so that every visit is inlined
// whole.

namespace step {

// One step of a world under a rule set, the one driver and the one visit of every rule set:
// `Rules` (ClassicRules, NaturalRules) says how heat passes, which temperature the thresholds
// are tested against, how a move is drawn, whether a move flows on sideways and which way each
// row is swept, in inline static functions, so that nothing in a visit is called through a
// pointer.
//
// Rows from the bottom up, so a particle that falls lands in a row already swept and is not
// visited again; the newer materials' pass before each row's visits. The cells on the border are
// visited apart, reading each neighbour from the grid and checking its bounds, so that a visit
// inside, nearly every visit, checks no bounds and keeps its neighbours at hand in a SweepBlock
// carried along the row (classic churning 576 by 288: half the time of every visit going the
// bounds-checked way; callgrind: 256 instructions and 0.36 mispredicted branches a visit,
// against 505 and 1.63).
template <class Rules>
class Sweep {
public:
    explicit Sweep(StepWorld& world)
        : world(world),
          cells(world.cells),
          width(world.width),
          height(world.height),
          tables(world.tables),
          engine(world.engine),
          air_moving(world.air != nullptr && world.air->moving) {}

    // `by_visits`: every cell's visit the one that reads the grid and checks its bounds, the
    // reference the sweep is held to.
    void run(bool by_visits);

private:
    StepWorld& world;
    Particle* const cells;
    const int width;
    const int height;
    const StepTables& tables;
    Mt19937& engine;
    // Under the natural rules, whether any of the air flows (if not, it carries nothing and is
    // not read), and whether it flows over the row being swept.
    const bool air_moving;
    bool air_over_row = false;

    // Whether the air carries the moving particle of `mover` at (x, y) in this step, and where
    // to, (dx, dy) from it (see air_carries): the one place a visit asks the air.
    template <bool Wide>
    bool carried_by_air(const StepMaterial& mover, MaterialID material, int x, int y, int& dx,
                        int& dy) const {
        if constexpr (Rules::natural) {
            return air_over_row && air_carries<Wide>(world, mover, material, x, y, dx, dy);
        }
        return false;
    }

    void sweep_row(int y, bool leftward);
    // The visit of cell (x, y), reading its neighbours from the grid. Inside: the cell lies away
    // from the grid's edges, so that no neighbour is checked against them.
    template <bool Inside>
    void visit(int x, int y);
    // Its move, once heat and the phase change are done.
    template <bool Inside>
    void move(int x, int y);
    // The cell becomes what its thresholds make of the temperature `tested`.
    void phase_change(Particle& cell, float tested);
    // The inside of row y, its neighbours carried along in a SweepBlock. Wide: the row may hold a
    // material past the codes of the block (see is_wide).
    template <bool Wide>
    void sweep_inside(int y, bool leftward);
    void sweep_inside_wide(int y, bool leftward);
    // The visit of `cell`, at (x, y), as visit<true> makes it, with the block around it.
    template <bool Wide>
    void visit_block(Particle* cell, int x, int y, SweepBlock& block);
};

template <class Rules>
void Sweep<Rules>::run(bool by_visits) {
    // The moved flags and the pass marks in one sweep over the cells.
    for (int index = 0; index < width * height; ++index) {
        cells[index].moved = false;
        if constexpr (Rules::natural) {
            cells[index].pass_marks = 0;
        }
    }
    std::uint32_t sides = 0;
    for (int y = height - 1; y >= 0; --y) {
        // Checked row by row: the count follows every change the step makes.
        if (world.counts.active != 0) {
            material_pass(world, y, Rules::natural);
        }
        if constexpr (Rules::natural) {
            air_over_row =
                air_moving &&
                world.air->work.flowing_rows[static_cast<std::size_t>(y / AirField::span)] != 0;
        }
        bool leftward = false;
        if constexpr (Rules::alternates_rows) {
            // A word of the engine for every 32 rows.
            if ((height - 1 - y) % 32 == 0) {
                sides = engine();
            }
            leftward = (sides & 1u) != 0;
            sides >>= 1;
        }
        if (by_visits) {
            for (int k = 0; k < width; ++k) {
                visit<false>(leftward ? width - 1 - k : k, y);
            }
        } else {
            sweep_row(y, leftward);
        }
    }
}

template <class Rules>
void Sweep<Rules>::sweep_row(int y, bool leftward) {
    const int last = width - 1;
    if (y == 0 || y == height - 1 || width < 3) {
        for (int k = 0; k < width; ++k) {
            visit<false>(leftward ? last - k : k, y);
        }
        return;
    }
    visit<false>(leftward ? last : 0, y);
    // A world without wide materials, where none can appear in the middle of a row, never asks
    // whether a cell holds one.
    if (world.counts.wide != 0 || tables.wide_by_phase_change) {
        sweep_inside_wide(y, leftward);
    } else {
        sweep_inside<false>(y, leftward);
    }
    visit<false>(leftward ? 0 : last, y);
}

template <class Rules>
template <bool Inside>
void Sweep<Rules>::visit(int x, int y) {
    const int index = y * width + x;
    Particle& cell = cells[index];
    if (Rules::passes_over(cell.material, cell.moved)) {
        return;
    }
    const auto inside = [&](int k) {
        const int nx = x + move_columns[static_cast<std::size_t>(neighbor_move(k))];
        const int ny = y + move_rows[static_cast<std::size_t>(neighbor_move(k))];
        return Inside || (nx >= 0 && nx < width && ny >= 0 && ny < height);
    };
    const auto neighbor = [&](int k) -> const Particle& {
        return cells[index + static_cast<int>(storage_step(neighbor_move(k), width))];
    };
    const float start = cell.temp;
    cell.temp = Rules::exchanged(tables, cell.material, start, inside, neighbor);
    const float tested = Rules::tested(start, cell.temp);
    const auto& entry = Rules::thresholds(tables, cell.material);
    if ((tested > entry.changes_above) | (tested < entry.changes_below)) {
        phase_change(cell, tested);
    }
    move<Inside>(x, y);
}

template <class Rules>
template <bool Inside>
void Sweep<Rules>::move(int x, int y) {
    const int index = y * width + x;
    Particle& cell = cells[index];
    const StepMaterial& mover = tables.materials[cell.material];
    // What has moved in this step stays; what never moves draws nothing.
    if (cell.moved || mover.weighted == 0) {
        return;
    }
    int carried_x = 0;
    int carried_y = 0;
    if (carried_by_air<true>(mover, cell.material, x, y, carried_x, carried_y)) {
        move_particle(&cell, cells + index + carried_y * width + carried_x);
        return;
    }
    OpenNeighbors open(tables, mover);
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) {
        const int nx = x + move_columns[static_cast<std::size_t>(neighbor_move(k))];
        const int ny = y + move_rows[static_cast<std::size_t>(neighbor_move(k))];
        if (Inside || (nx >= 0 && nx < width && ny >= 0 && ny < height)) {
            open.add(k, cells[ny * width + nx]);
        }
    }
    const int drawn = Rules::draw(tables, mover, open.set(), engine);
    int target = (y + move_rows[drawn]) * width + x + move_columns[drawn];
    constexpr int left = stay_move - 1;
    constexpr int right = stay_move + 1;
    if constexpr (Rules::flows) {
        const NaturalMaterial& flow = tables.natural[cell.material];
        if ((drawn == left || drawn == right) && flow.spreads > 1) {
            const FlowEnd end = flow_end(tables, cells, width, height, x + move_columns[drawn], y,
                                         drawn == left ? -1 : 1, mover, flow);
            target = end.y * width + end.x;
        }
    }
    move_particle(&cell, cells + target);
}

template <class Rules>
void Sweep<Rules>::phase_change(Particle& cell, float tested) {
    // The push past the threshold keeps a particle that has just changed from changing straight
    // back while its temperature sits near the threshold.
    const auto& entry = Rules::thresholds(tables, cell.material);
    MaterialID into = cell.material;
    float temp = tested;
    const bool above = temp > entry.changes_above;
    if (above) {
        into = entry.above_into;
        temp += tunables.phase_push;
    }
    if ((Rules::tests_both_thresholds || !above) && temp < entry.changes_below) {
        into = entry.below_into;
        temp -= tunables.phase_push;
    }
    if (into != cell.material) {
        change_material(world, cell, into, temp);
    }
}

template <class Rules>
template <bool Wide>
void Sweep<Rules>::sweep_inside(int y, bool leftward) {
    // The row's cells and the grid's width are held apart from the step's fields, which the
    // visits' stores could change as far as the compiler can tell, so they are not read again
    // every visit (callgrind, classic churning 576 by 288: 31 fewer instructions a visit).
    const std::ptrdiff_t row_width = width;
    Particle* const row = cells + y * row_width;
    const std::ptrdiff_t step = leftward ? -1 : 1;
    Particle* const first = leftward ? row + row_width - 2 : row + 1;
    Particle* const end = leftward ? row : row + row_width - 1;
    SweepBlock block = read_block<Wide>(first, row_width);
    for (Particle* cell = first;;) {
        const int x = static_cast<int>(cell - row);
        if (Wide && block_holds_wide(block.states)) {
            // A wide material here or around: the visit that reads the grid itself, and the
            // block afresh after it.
            visit<true>(x, y);
            block = read_block<true>(cell, row_width);
        } else {
            visit_block<Wide>(cell, x, y, block);
        }
        cell += step;
        if (cell == end) {
            break;
        }
        // Air here and in the next cell: a run of air, whose visits change nothing. The run is
        // passed over and the block read afresh where it ends, rather than carried through it
        // (classic 576 by 288: 0.12 against 0.46 ms a step when empty, 1.6 against 2.1 with its
        // lower half a settled pile of sand).
        const int ahead = stay_move + static_cast<int>(step);
        if (material_of(state_at(block.states, ahead)) == MaterialID::Air && cell + step != end &&
            cell[step].material == MaterialID::Air) {
            cell += 2 * step;
            while (cell != end && cell->material == MaterialID::Air) {
                cell += step;
            }
            if (cell == end) {
                break;
            }
            block = read_block<Wide>(cell, row_width);
            continue;
        }
        if (leftward) {
            slide_block_left<Wide>(block, cell - 1, row_width);
        } else {
            slide_block<Wide>(block, cell + 1, row_width);
        }
    }
}

// Apart from the step's own body, so that the rows of a world without wide materials are swept
// by exactly the code they always were; flattened like the step, for the same reason.
template <class Rules>
[[gnu::flatten, gnu::noinline]] void Sweep<Rules>::sweep_inside_wide(int y, bool leftward) {
    sweep_inside<true>(y, leftward);
}

template <class Rules>
template <bool Wide>
void Sweep<Rules>::visit_block(Particle* cell, int x, int y, SweepBlock& block) {
    unsigned own = state_at(block.states, stay_move);
    if (Rules::passes_over(material_of(own), moved_of(own))) {
        return;
    }
    // The cell as the visit leaves it is built here, and written once at the end.
    const float start = lane<1>(block.temps[1]);
    float temp = Rules::exchanged(tables, block, material_of(own));
    WideCell leaving = with_temperature(load_cell(cell), temp);

    // One test of the window between the material's thresholds finds that nothing can change,
    // as it does for nearly every visit; only outside it are the thresholds looked at one by one
    // (callgrind, classic churning 576 by 288: 0.44 fewer mispredicted branches a visit).
    const float tested = Rules::tested(start, temp);
    const auto& entry = Rules::thresholds(tables, material_of(own));
    if ((tested > entry.changes_above) | (tested < entry.changes_below)) {
        // Rare: the phase change on the grid's cell; then the cell afresh, and the move as for
        // any other particle.
        cell->temp = temp;
        phase_change(*cell, tested);
        // Only a row that may hold a wide material can see one made here.
        if (Wide && is_wide(cell->material)) {
            // It has become a wide material, which the block has no code for: the move that
            // reads the grid, and the block afresh.
            move<true>(x, y);
            block = read_block<true>(cell, width);
            return;
        }
        temp = cell->temp;
        leaving = cell_from_fields(*cell);
        block.states = (block.states & ~(state_mask << own_shift)) |
                       std::uint64_t{cell_state(cell->material, cell->moved)} << own_shift;
        own = state_at(block.states, stay_move);
    }
    const WideFloat temps = wide_splat(temp);

    const StepMaterial& mover = tables.materials[material_of(own)];
    // What has moved in this step stays; what never moves draws nothing.
    if (moved_of(own) | (mover.weighted == 0)) {
        store_cell(cell, leaving);
        set_temperature(block, stay_move, temps);
        return;
    }
    int drawn = stay_move;
    int dx = 0;
    int dy = 0;
    Particle* target = cell;
    if (carried_by_air<Wide>(mover, material_of(own), x, y, dx, dy)) {
        target = cell + static_cast<std::ptrdiff_t>(dy) * width + dx;
    } else {
        drawn = Rules::draw(tables, mover, open_in_block(mover, block.states), engine);
        target = cell + storage_step(drawn, width);
        dx = move_columns[static_cast<std::size_t>(drawn)];
        dy = move_rows[static_cast<std::size_t>(drawn)];
        if constexpr (Rules::flows) {
            constexpr int left = stay_move - 1;
            constexpr int right = stay_move + 1;
            const NaturalMaterial& flow = tables.natural[material_of(own)];
            if ((drawn == left || drawn == right) && flow.spreads > 1) {
                const FlowEnd end =
                    flow_end<Wide>(tables, cells, width, height, x + dx, y, dx, mover, flow);
                dx = end.x - x;
                dy = end.y - y;
                target = cell + static_cast<std::ptrdiff_t>(dy) * width + dx;
            }
        }
    }
    const WideCell held = exchange_cells(leaving, cell, target);
    if (!Rules::flows || (dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1)) {
        move_in_block(block, Rules::flows ? (dy + 1) * 3 + dx + 1 : drawn, temps, held);
    } else {
        // Gone beyond the block: its cell holds what the flow's end held.
        const MaterialID entered = material_in(held);
        block.states =
            (block.states & ~(state_mask << own_shift)) |
            std::uint64_t{Wide ? cell_state_any(entered, true) : cell_state(entered, true)}
                << own_shift;
        set_temperature(block, stay_move, cell_float_1(held));
    }
}

}  // namespace step
