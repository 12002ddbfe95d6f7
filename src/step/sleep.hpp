#pragma once

#include "step/cell_counts.hpp"
#include "step/chunks.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

// Which chunks of a natural world sleep. A chunk sleeps, and its visits are skipped, when
// visiting it could change nothing: when its last visit found nothing that might have changed
// whatever the draws had been (no open move, no moving particle, no chance that could come up
// either way) and wrote no cell, and since then no chunk has written a cell within one cell of
// it (the farthest a visit that changes nothing reads). Skipping it so gives exactly the bytes
// that visiting it would. Nothing here is kept in a scene: a world read back starts with every
// chunk awake, and steps to the bytes it would have reached had it never slept.

namespace step {

// What a chunk's visits in one step did: the cells they wrote, and whether any visit might have
// changed something had it drawn otherwise.
struct ChunkActivity {
    // Empty at first as a box turned inside out, so that holding one more cell takes no test of
    // whether it is still empty: every visit that writes grows it.
    CellBox written{std::numeric_limits<int>::max(), std::numeric_limits<int>::max(),
                    std::numeric_limits<int>::min(), std::numeric_limits<int>::min()};
    bool uncertain = false;

    void wrote(int x, int y) {
        written.x0 = std::min(written.x0, x);
        written.y0 = std::min(written.y0, y);
        written.x1 = std::max(written.x1, x + 1);
        written.y1 = std::max(written.y1, y + 1);
    }
};

// What the step keeps of a chunk from one step to the next, written only by that chunk's own
// visit (or, between steps, by the driver).
struct ChunkRecord {
    // The last visit's activity, and the tick it was taken at (0: never).
    ChunkActivity last;
    std::uint64_t visited_tick = 0;
    // The changes of the cell counts made by its visit in this step, summed into the world's
    // counts after its pass.
    CellCounts counts;
};

// The chunks of a natural world and the switches the tests turn.
struct NaturalState {
    ChunkGrid grid;
    std::vector<ChunkRecord> records;
    // Counts the natural steps taken, from 1; a record's tick is this at its visit.
    std::uint64_t tick = 0;
    // Every chunk awake at the next step, and every moved flag and pass mark cleared: for a world
    // new or edited from outside the step.
    bool all_awake = true;
    // Whether sleeping chunks are skipped (off: every chunk is visited every step), and whether
    // each pass takes its chunks from the last to the first: switches for the tests that hold the
    // step to the same bytes either way.
    bool sleeping = true;
    bool reversed = false;

    NaturalState() = default;
    NaturalState(int width, int height) : grid(width, height), records(grid.count()) {}
    void wake_all() { all_awake = true; }
};

}  // namespace step
