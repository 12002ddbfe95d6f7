#pragma once

#include "random/keyed_random.hpp"
#include "air/air_step.hpp"
#include "sand/particles.hpp"
#include "step/cell_counts.hpp"

#include <cstdint>
#include <vector>

struct Catalogue;
struct StepTables;

// The step of a world, apart from the world: what the grid hands it, and the two rule sets'
// steps. The world's cells stay its own; the step works on them through this.
namespace step {

struct ChunkActivity;
struct NaturalState;

struct StepWorld {
    Particle* cells;
    int width;
    int height;
    // The world's step count as this step runs, already counted.
    std::uint64_t step_count;
    CellCounts& counts;
    const Catalogue& catalogue;
    const StepTables& tables;
    // Every draw of the classic step is taken from it; the natural step takes none.
    Mt19937& engine;
    // Where the newer materials' pass sorts a row's particles by material: a run of `width`
    // places for each active material and one more. Sized by the world from its tables, once.
    int* row_order;
    // The natural step's draws, keyed by the world's seed and this step (see
    // random/keyed_random.hpp).
    KeyedDraws draws;
    // Under the natural rules, what the chunk being stepped records of its visits (see
    // step/sleep.hpp); null under the classic rules.
    ChunkActivity* activity;
    // The air, under the natural rules; none under the classic ones, which never read it.
    AirState* air = nullptr;
};

// The places row_order needs for a world `width` cells wide.
std::size_t row_order_size(const StepTables& tables, int width);

// One step under the classic rules: bottom row first, each row left to right.
void classic_step(StepWorld& world);
// One step under the natural rules, chunk by chunk, `state` keeping which chunks sleep.
void natural_step(StepWorld& world, NaturalState& state);

// A cell's material changes from `before` to `after`.
void count_change(CellCounts& counts, const StepTables& tables, MaterialID before,
                  MaterialID after);
// Counts the cells afresh.
void count_cells(CellCounts& counts, const StepTables& tables, const std::vector<Particle>& cells);

// The reference the step's own pass is held to, which the step does not call: the newer
// materials' pass of row y, material by material over the row as written.
void material_pass_plain(StepWorld& world, int y);

}  // namespace step
