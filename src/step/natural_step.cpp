#include "step/air_effects.hpp"
#include "step/natural_chunk.hpp"
#include "step/sleep.hpp"
#include "step/step.hpp"

#include <cstddef>
#include <vector>

// The natural step's driver: the chunks pass by pass (see step/chunks.hpp), the sleeping ones
// skipped (see step/sleep.hpp).

namespace step {
namespace {

// The chunks around `chunk` and itself: what may have written a cell its visits read.
template <class Each>
void for_each_near(const ChunkGrid& grid, std::size_t chunk, Each each) {
    const int cx = grid.column_of(chunk);
    const int cy = grid.row_of(chunk);
    for (int ny = std::max(cy - 1, 0); ny <= std::min(cy + 1, grid.rows - 1); ++ny) {
        for (int nx = std::max(cx - 1, 0); nx <= std::min(cx + 1, grid.columns - 1); ++nx) {
            each(static_cast<std::size_t>(ny * grid.columns + nx));
        }
    }
}

// Whether a chunk written near since its last visit, or whose last visit might have changed
// something, is to be visited in this step. A chunk near it that has already been stepped in
// this step's earlier passes shows what it wrote in this step; one still to come, what it wrote
// in the last, after this chunk's own visit then.
bool awake(const NaturalState& state, std::size_t chunk) {
    const ChunkRecord& own = state.records[chunk];
    if (!state.sleeping || state.all_awake || own.visited_tick == 0 || own.last.uncertain) {
        return true;
    }
    const CellBox read = state.grid.cells_of(chunk).grown(1);
    bool written = false;
    for_each_near(state.grid, chunk, [&](std::size_t near) {
        const ChunkRecord& record = state.records[near];
        written =
            written || (record.visited_tick + 1 >= state.tick && record.last.written.meets(read));
    });
    return written;
}

// Clears the moved flags and pass marks of every chunk the last step may have left any in: those
// it visited, and those it wrote in. A chunk that slept and was not written holds none.
void clear_marks(StepWorld& world, const NaturalState& state) {
    for (std::size_t chunk = 0; chunk < state.grid.count(); ++chunk) {
        const CellBox cells = state.grid.cells_of(chunk);
        bool marked = state.all_awake || state.records[chunk].visited_tick + 1 == state.tick;
        for_each_near(state.grid, chunk, [&](std::size_t near) {
            const ChunkRecord& record = state.records[near];
            marked = marked ||
                     (record.visited_tick + 1 == state.tick && record.last.written.meets(cells));
        });
        if (!marked) {
            continue;
        }
        for (int y = cells.y0; y < cells.y1; ++y) {
            Particle* const row = world.cells + static_cast<std::ptrdiff_t>(y) * world.width;
            for (int x = cells.x0; x < cells.x1; ++x) {
                row[x].moved = false;
                row[x].pass_marks = 0;
            }
        }
    }
}

void add_counts(CellCounts& total, CellCounts& change) {
    // Each count's change wraps around as the counts themselves do when it is negative.
    total.particles += change.particles;
    total.active += change.active;
    total.wide += change.wide;
    change = CellCounts{};
}

}  // namespace

// One chunk's part of a step: its visits, when it is awake, and its record of them. It reads and
// writes the cells within ChunkGrid::reach of the chunk, its own record, and the records of the
// chunks around it (which no chunk of its pass writes): the chunks of a pass may be handed to
// threads as they are. `with_pass`: whether the world held any active particle as the step began.
// The pass's scratch, world.row_order, is the one thing they would need one each of.
void step_chunk(StepWorld& world, NaturalState& state, std::size_t chunk, bool with_pass) {
    if (!awake(state, chunk)) {
        return;
    }
    ChunkRecord& record = state.records[chunk];
    ChunkActivity activity;
    StepWorld local{world.cells,     world.width,     world.height, world.step_count,
                    record.counts,   world.catalogue, world.tables, world.engine,
                    world.row_order, world.draws,     &activity,    world.air};
    // A world without wide materials, where none can appear, never asks whether a cell holds one.
    if (world.counts.wide != 0 || world.tables.wide_by_phase_change) {
        NaturalChunk<true>(local, state.grid.cells_of(chunk)).run(with_pass);
    } else {
        NaturalChunk<false>(local, state.grid.cells_of(chunk)).run(with_pass);
    }
    record.last = activity;
    record.visited_tick = state.tick;
}

// Flattened: every visit is inlined into the chunk's loop.
[[gnu::flatten]] void natural_step(StepWorld& world, NaturalState& state) {
    ++state.tick;
    clear_marks(world, state);
    const bool with_pass = world.counts.active != 0;
    const std::size_t count = state.grid.count();
    for (int pass = 0; pass < ChunkGrid::passes; ++pass) {
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t chunk = state.reversed ? count - 1 - k : k;
            if (state.grid.pass_of(chunk) == pass) {
                step_chunk(world, state, chunk, with_pass);
            }
        }
        for (std::size_t chunk = 0; chunk < count; ++chunk) {
            if (state.grid.pass_of(chunk) == pass) {
                add_counts(world.counts, state.records[chunk].counts);
            }
        }
    }
    state.all_awake = false;
    // The air's step, once a step, after the particles'.
    if (world.air != nullptr && air_after_sweep(world)) {
        state.wake_all();
    }
}

}  // namespace step
