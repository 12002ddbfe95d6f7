#include "step/changes.hpp"
#include "step/material_pass.hpp"
#include "step/moves.hpp"
#include "step/natural_flow.hpp"
#include "step/natural_heat.hpp"
#include "step/step.hpp"
#include "step/sweep_block.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace step {
namespace {

// The place in storage of each move's cell relative to the cell.
using NeighborSteps = std::array<int, 9>;

// The natural step of one world: rows from the bottom up as in the classic one, the newer
// materials' pass before each row's visits, and each row swept in a direction drawn from the
// engine, one bit a row, so that neither side is favoured; heat leaves into the room
// (step/natural_heat.hpp) and liquids and gases flow sideways as far as their material spreads
// (step/natural_flow.hpp).
class NaturalStep {
public:
    explicit NaturalStep(StepWorld& world)
        : world(world),
          cells(world.cells),
          width(world.width),
          height(world.height),
          tables(world.tables),
          engine(world.engine) {
        for (int move = 0; move < block_moves; ++move) {
            steps[static_cast<std::size_t>(move)] = static_cast<int>(storage_step(move, width));
        }
    }

    // `by_visits`: every cell's visit the one that reads each neighbour from the grid.
    void run(bool by_visits);

private:
    StepWorld& world;
    Particle* const cells;
    const int width;
    const int height;
    const StepTables& tables;
    Mt19937& engine;
    NeighborSteps steps{};

    void sweep(int y, bool leftward);
    // The visit of cell (x, y): heat, phase change and move. Inside: the cell lies away from the
    // grid's edges, so that no neighbour is checked against them.
    template <bool Inside>
    void visit(int x, int y);
    // The inside of row y in a world without wide materials, its neighbours carried along the
    // row in a SweepBlock.
    void sweep_block(int y, bool leftward);
    // The visit of `cell`, at (x, y), as visit<true> makes it, with the block around it. False
    // when it has made a wide material, which the block has no code for.
    bool visit_block(Particle* cell, int x, int y, SweepBlock& block);
    // The cell becomes what its natural thresholds make of its temperature.
    void phase_change(Particle& cell);
};

void NaturalStep::run(bool by_visits) {
    // The moved flags and the pass marks in one sweep over the cells.
    for (int index = 0; index < width * height; ++index) {
        cells[index].moved = false;
        cells[index].pass_marks = 0;
    }
    std::uint32_t sides = 0;
    for (int y = height - 1; y >= 0; --y) {
        if (world.counts.active != 0) {
            material_pass(world, y, true);
        }
        // A word of the engine for every 32 rows.
        if ((height - 1 - y) % 32 == 0) {
            sides = engine();
        }
        const bool leftward = (sides & 1u) != 0;
        if (by_visits) {
            for (int k = 0; k < width; ++k) {
                visit<false>(leftward ? width - 1 - k : k, y);
            }
        } else {
            sweep(y, leftward);
        }
        sides >>= 1;
    }
}

void NaturalStep::sweep(int y, bool leftward) {
    const int last = width - 1;
    if (y == 0 || y == height - 1 || width < 3) {
        for (int k = 0; k < width; ++k) {
            visit<false>(leftward ? last - k : k, y);
        }
        return;
    }
    visit<false>(leftward ? last : 0, y);
#if defined(__SSE2__)
    // Where no wide material is about, the inside of the row carries its neighbours along as the
    // classic sweep does, rather than each visit reading them back from the grid behind the last
    // visit's stores (churning 576 by 288: 35.7 against 44.6 ns a particle, 1.22 against 1.56
    // times the classic step's).
    if (world.counts.wide == 0) {
        sweep_block(y, leftward);
        visit<false>(leftward ? 0 : last, y);
        return;
    }
#endif
    if (leftward) {
        for (int x = last - 1; x > 0; --x) {
            visit<true>(x, y);
        }
    } else {
        for (int x = 1; x < last; ++x) {
            visit<true>(x, y);
        }
    }
    visit<false>(leftward ? 0 : last, y);
}

template <bool Inside>
void NaturalStep::visit(int x, int y) {
    const int index = y * width + x;
    Particle& cell = cells[index];
    // A particle that has moved into a cell not yet visited has had its visit in this step where
    // it was: each particle exchanges heat once a step, and moves once.
    if ((cell.material == MaterialID::Air) | cell.moved) {
        return;
    }
    const auto inside = [&](int k) {
        const int nx = x + move_columns[static_cast<std::size_t>(neighbor_move(k))];
        const int ny = y + move_rows[static_cast<std::size_t>(neighbor_move(k))];
        return Inside || (nx >= 0 && nx < width && ny >= 0 && ny < height);
    };
    const auto neighbor = [&](int k) -> Particle& {
        return cells[index + steps[static_cast<std::size_t>(neighbor_move(k))]];
    };

    // The open neighbours, found before the cell is written so that the neighbours are read
    // once; again only where the phase change below makes the particle something else.
    const MaterialID visited = cell.material;
    const auto open_neighbors = [&](const StepMaterial& mover) {
        OpenNeighbors open(tables, mover);
#pragma GCC unroll 8
        for (int k = 0; k < 8; ++k) {
            if (inside(k)) {
                open.add(k, neighbor(k));
            }
        }
        return open.set();
    };
    // What never moves has none to find.
    unsigned open_set =
        tables.materials[visited].weighted != 0 ? open_neighbors(tables.materials[visited]) : 0u;

    // Heat, with the four neighbours that share a side with the cell, read as they stand: those
    // visited already in this sweep give their new temperature, as in the classic step.
    NaturalHeat heat(tables, tables.natural[visited], cell.temp);
    constexpr std::array<int, 4> sides = {1, 3, 4, 6};
#pragma GCC unroll 4
    for (std::size_t s = 0; s < sides.size(); ++s) {
        if (inside(sides[s])) {
            heat.take_from(s, neighbor(sides[s]));
        } else {
            heat.take_from_room(s);
        }
    }
    cell.temp = heat.temperature(tables.natural[visited]);
    const NaturalMaterial& before = tables.natural[visited];
    if ((cell.temp > before.changes_above) | (cell.temp < before.changes_below)) {
        phase_change(cell);
        if (cell.material != visited) {
            open_set = open_neighbors(tables.materials[cell.material]);
        }
    }

    const StepMaterial& mover = tables.materials[cell.material];
    // What never moves draws nothing, as in the classic step.
    if (mover.weighted == 0) {
        return;
    }
    const int move = natural_draw(tables, mover, open_set, engine);
    int target = index + steps[static_cast<std::size_t>(move)];
    constexpr int left = stay_move - 1;
    constexpr int right = stay_move + 1;
    const NaturalMaterial& flow = tables.natural[cell.material];
    if ((move == left || move == right) && flow.spreads > 1) {
        const FlowEnd end = flow_end(tables, cells, width, height, x + move_columns[move], y,
                                     move == left ? -1 : 1, mover, flow);
        target = end.y * width + end.x;
    }
    move_particle(&cell, cells + target);
}

#if defined(__SSE2__)
void NaturalStep::sweep_block(int y, bool leftward) {
    const int last = width - 1;
    Particle* const row = cells + static_cast<std::ptrdiff_t>(y) * width;
    const int step = leftward ? -1 : 1;
    const int end = leftward ? 0 : last;
    int x = leftward ? last - 1 : 1;
    SweepBlock block = read_block<false>(row + x, width);
    for (;;) {
        if (!visit_block(row + x, x, y, block)) {
            // A wide material has appeared: the rest of the row the way that reads the grid.
            for (x += step; x != end; x += step) {
                visit<true>(x, y);
            }
            return;
        }
        x += step;
        if (x == end) {
            return;
        }
        if (leftward) {
            slide_block_left(block, row + x - 1, width);
        } else {
            slide_block<false>(block, row + x + 1, width);
        }
    }
}

bool NaturalStep::visit_block(Particle* cell, int x, int y, SweepBlock& block) {
    const unsigned own = state_at(block.states, stay_move);
    const bool air = material_of(own) == MaterialID::Air;
    const bool moved = moved_of(own);
    if (air | moved) {
        return true;
    }
    const MaterialID visited = material_of(own);
    const std::uint64_t states = block.states;
    unsigned open_set = tables.materials[visited].weighted != 0
                            ? open_in_block(tables.materials[visited], states)
                            : 0u;

    // Heat from the four sides, as NaturalHeat takes it, the four at once.
    const NaturalMaterial& before = tables.natural[visited];
    float temp = natural_block_temperature(tables.natural, block, before);
    __m128i leaving = with_temperature(load_cell(cell), temp);
    MaterialID material = visited;
    bool wide = false;
    if ((temp > before.changes_above) | (temp < before.changes_below)) {
        cell->temp = temp;
        phase_change(*cell);
        material = cell->material;
        wide = is_wide(material);
        temp = cell->temp;
        leaving = cell_from_fields(*cell);
        block.states = (block.states & ~(state_mask << own_shift)) |
                       std::uint64_t{cell_state(material, false)} << own_shift;
        if (material != visited) {
            open_set = open_in_block(tables.materials[material], states);
        }
    }
    const __m128 temps = _mm_set1_ps(temp);

    const StepMaterial& mover = tables.materials[material];
    if (mover.weighted == 0) {
        store_cell(cell, leaving);
        set_temperature(block, stay_move, temps);
        return !wide;
    }
    const int move = natural_draw(tables, mover, open_set, engine);
    int dx = move_columns[static_cast<std::size_t>(move)];
    int dy = move_rows[static_cast<std::size_t>(move)];
    Particle* target = cell + steps[static_cast<std::size_t>(move)];
    constexpr int left = stay_move - 1;
    constexpr int right = stay_move + 1;
    const NaturalMaterial& flow = tables.natural[material];
    if ((move == left || move == right) && flow.spreads > 1) {
        const FlowEnd end =
            flow_end<false>(tables, cells, width, height, x + dx, y, dx, mover, flow);
        dx = end.x - x;
        dy = end.y - y;
        target = cell + static_cast<std::ptrdiff_t>(dy) * width + dx;
    }
    const __m128i held = exchange_cells(leaving, cell, target);
    if (wide) {
        return false;
    }
    if (dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1) {
        move_in_block(block, (dy + 1) * 3 + dx + 1, temps, held);
    } else {
        // Gone beyond the block: its cell holds what the flow's end held.
        const MaterialID entered = static_cast<MaterialID>(_mm_cvtsi128_si32(held) & 0xff);
        block.states = (block.states & ~(state_mask << own_shift)) |
                       std::uint64_t{cell_state(entered, true)} << own_shift;
        set_temperature(block, stay_move, spread_lane<1>(_mm_castsi128_ps(held)));
    }
    return true;
}
#endif

void NaturalStep::phase_change(Particle& cell) {
    const NaturalMaterial& entry = tables.natural[cell.material];
    MaterialID into = cell.material;
    float temp = cell.temp;
    if (temp > entry.changes_above) {
        into = entry.above_into;
        temp += tunables.phase_push;
    } else if (temp < entry.changes_below) {
        into = entry.below_into;
        temp -= tunables.phase_push;
    }
    if (into == cell.material) {
        return;
    }
    change_material(world, cell, into, temp);
}

}  // namespace

[[gnu::flatten]] void natural_step(StepWorld& world) {
    NaturalStep(world).run(false);
}

void natural_step_by_visits(StepWorld& world) {
    NaturalStep(world).run(true);
}

}  // namespace step
