#include "step/changes.hpp"
#include "step/heat.hpp"
#include "step/material_pass.hpp"
#include "step/moves.hpp"
#include "step/step.hpp"
#include "step/sweep_block.hpp"

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace step {
namespace {

// The classic step of one world. Every visit is the literal visit's (see
// ParticleSimulation::update_particle): heat exchange, phase change and move, with the move
// drawn from the move draws, which take the same words from the engine without touching the
// heap.
class ClassicStep {
public:
    explicit ClassicStep(StepWorld& world)
        : world(world),
          cells(world.cells),
          width(world.width),
          height(world.height),
          tables(world.tables),
          engine(world.engine) {}

    void run();

private:
    StepWorld& world;
    Particle* const cells;
    const int width;
    const int height;
    const StepTables& tables;
    Mt19937& engine;

    int index_of(int x, int y) const {
        return x < 0 || x >= width || y < 0 || y >= height ? -1 : y * width + x;
    }
    void visit_edge(int x, int y);
    void move_by_table(const Particle& particle, int x, int y, int index);
    void phase_change(Particle& particle, int index);
    template <bool Wide>
    void sweep_inside(int y);
    void sweep_inside_wide(int y);
#if defined(__SSE2__)
    template <bool Wide>
    void visit_inside(Particle* cell, std::ptrdiff_t row_width, SweepBlock& block);
#endif
};

void ClassicStep::run() {
    for (int index = 0; index < width * height; ++index) {
        cells[index].moved = false;
    }
    // Bottom row first, so a particle that falls lands in a row already swept and is not visited
    // again. The order never alternates or shuffles: the only randomness of a step is in the
    // engine. The cells on the border are visited apart, so that a visit inside, nearly every
    // visit, checks no bounds and keeps its neighbours at hand (churning 576 by 288: half the
    // time of every visit going the bounds-checked way; callgrind: 256 instructions and 0.36
    // mispredicted branches a visit, against 505 and 1.63).
    for (int y = height - 1; y >= 0; --y) {
        // Checked row by row: the count follows every change the step makes.
        if (world.counts.active != 0) {
            material_pass(world, y, false);
        }
        if (y == 0 || y == height - 1 || width < 3) {
            for (int x = 0; x < width; ++x) {
                visit_edge(x, y);
            }
            continue;
        }
        visit_edge(0, y);
        // A world without wide materials, where none can appear in the middle of a row, never
        // asks whether a cell holds one.
        if (world.counts.wide != 0 || tables.wide_by_phase_change) {
            sweep_inside_wide(y);
        } else {
            sweep_inside<false>(y);
        }
        visit_edge(width - 1, y);
    }
}

void ClassicStep::visit_edge(int x, int y) {
    const int index = y * width + x;
    if (cells[index].material == MaterialID::Air) {
        return;
    }
    // The copy keeps the temperature the particle had when the visit began: heat exchange writes
    // only the grid cell, and the phase change tests the thresholds against this older value.
    Particle particle = cells[index];
    HeatExchange heat(particle.temp);
    for (int move = 0; move < block_moves; ++move) {
        const int neighbor = index_of(x + move_columns[move], y + move_rows[move]);
        if (move != stay_move && neighbor != -1) {
            heat.take_from(cells[neighbor]);
        }
    }
    cells[index].temp = clamp_temperature(particle.temp + heat.delta());
    phase_change(particle, index);
    move_by_table(particle, x, y, index);
}

void ClassicStep::phase_change(Particle& particle, int index) {
    // The push past the threshold keeps a particle that has just changed from changing straight
    // back while its temperature sits near the threshold. Should both thresholds fire, the lower
    // one wins and the two pushes cancel.
    const float launchpad = tunables.phase_push;
    const StepMaterial& entry = tables.materials[particle.material];
    const Material& material =
        world.catalogue.materials.data[static_cast<std::size_t>(particle.material)];
    MaterialID new_material = particle.material;
    if (particle.temp > entry.changes_above) {
        new_material = material.state_change_high_new;
        particle.temp += launchpad;
    }
    if (particle.temp < entry.changes_below) {
        new_material = material.state_change_low_new;
        particle.temp -= launchpad;
    }
    if (new_material == particle.material) {
        return;
    }
    change_material(world, particle, new_material, particle.temp);
    cells[index] = particle;
}

void ClassicStep::move_by_table(const Particle& particle, int x, int y, int index) {
    Particle* const cell = cells + index;
    if (cell->moved) {
        return;
    }
    const StepMaterial& mover = tables.materials[particle.material];
    // Neighbours off the grid are closed.
    OpenNeighbors open(tables, mover);
    for (int k = 0; k < 8; ++k) {
        const int neighbor =
            index_of(x + move_columns[neighbor_move(k)], y + move_rows[neighbor_move(k)]);
        if (neighbor != -1) {
            open.add(k, cells[neighbor]);
        }
    }
    const int move = draw_move(tables, mover, open.set(), engine);
    move_particle(cell, cells + index_of(x + move_columns[move], y + move_rows[move]));
}

template <bool Wide>
void ClassicStep::sweep_inside(int y) {
#if defined(__SSE2__)
    // The row's cells and the grid's width are held apart from the step's fields, which the
    // visits' stores could change as far as the compiler can tell, so they are not read again
    // every visit (callgrind, churning 576 by 288: 31 fewer instructions a visit).
    const std::ptrdiff_t row_width = width;
    Particle* const first = cells + y * row_width + 1;
    Particle* const last = first + row_width - 2;
    SweepBlock block = read_block<Wide>(first, row_width);
    for (Particle* cell = first;;) {
        if (Wide && block_holds_wide(block.states)) {
            // A wide material here or around: the visit the bounds-checked way, which reads the
            // grid itself, and the block afresh after it.
            visit_edge(static_cast<int>(cell - first) + 1, y);
            block = read_block<true>(cell, row_width);
        } else {
            visit_inside<Wide>(cell, row_width, block);
        }
        if (++cell == last) {
            break;
        }
        // Air here and in the next cell: a run of air, whose visits change nothing. The run is
        // passed over and the block read afresh where it ends, rather than carried through it
        // (576 by 288: 0.12 against 0.46 ms a step when empty, 1.6 against 2.1 with its lower half
        // a settled pile of sand).
        constexpr int right = stay_move + 1;
        if (material_of(state_at(block.states, right)) == MaterialID::Air && cell + 1 != last &&
            cell[1].material == MaterialID::Air) {
            cell += 2;
            while (cell != last && cell->material == MaterialID::Air) {
                ++cell;
            }
            if (cell == last) {
                break;
            }
            block = read_block<Wide>(cell, row_width);
            continue;
        }
        slide_block<Wide>(block, cell + 1, row_width);
    }
#else
    for (int x = 1; x < width - 1; ++x) {
        visit_edge(x, y);
    }
#endif
}

// Apart from the step's own body, so that the rows of a world without wide materials are swept
// by exactly the code they always were; flattened like the step, for the same reason.
[[gnu::flatten, gnu::noinline]] void ClassicStep::sweep_inside_wide(int y) {
    sweep_inside<true>(y);
}

#if defined(__SSE2__)
template <bool Wide>
void ClassicStep::visit_inside(Particle* cell, std::ptrdiff_t row_width, SweepBlock& block) {
    unsigned own = state_at(block.states, stay_move);
    if (material_of(own) == MaterialID::Air) {
        return;
    }
    // The particle's temperature as the visit began, which the phase change tests.
    const float start_temp = _mm_cvtss_f32(spread_lane<1>(block.temps[1]));

    // Heat exchange. The cell as the visit leaves it is built here, and written once at the end.
    float temp = exchanged_temperature(block);
    __m128i leaving = with_temperature(load_cell(cell), temp);

    // Phase change. One test of the window between the material's thresholds finds that nothing
    // can change, as it does for nearly every visit; only outside it are the thresholds looked at
    // one by one (callgrind, churning 576 by 288: 0.44 fewer mispredicted branches a visit).
    const StepMaterial& entry = tables.materials[material_of(own)];
    if ((start_temp > entry.changes_above) | (start_temp < entry.changes_below)) {
        // Rare: the phase change the plain way; then the cell afresh, and the move as for any
        // other particle.
        Particle particle = *cell;
        cell->temp = temp;
        const int index = static_cast<int>(cell - cells);
        phase_change(particle, index);
        // Only a row that may hold a wide material can see one made here.
        if (Wide && is_wide(cell->material)) {
            // It has become a wide material, which the block has no code for: the move the
            // bounds-checked way, and the block afresh.
            move_by_table(*cell, index % width, index / width, index);
            block = read_block<true>(cell, row_width);
            return;
        }
        temp = cell->temp;
        leaving = cell_from_fields(*cell);
        block.states = (block.states & ~(state_mask << own_shift)) |
                       std::uint64_t{cell_state(cell->material, cell->moved)} << own_shift;
        own = state_at(block.states, stay_move);
    }
    const __m128 temps = _mm_set1_ps(temp);

    // Movement.
    if (moved_of(own)) {
        store_cell(cell, leaving);
        set_temperature(block, stay_move, temps);
        return;
    }
    const StepMaterial& mover = tables.materials[material_of(own)];
    const int move = draw_move(tables, mover, open_in_block(mover, block.states), engine);
    const __m128i target = exchange_cells(leaving, cell, cell + storage_step(move, row_width));
    move_in_block(block, move, temps, target);
}
#endif

}  // namespace

// Flattened: every call a step makes is inlined into it, so the compiler sees each visit whole
// and no visit pays for a call.
[[gnu::flatten]] void classic_step(StepWorld& world) {
    ClassicStep(world).run();
}

}  // namespace step
