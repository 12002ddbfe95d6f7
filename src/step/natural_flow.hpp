#pragma once

#include "catalogue/move_draw.hpp"
#include "sand/particles.hpp"
#include "step/step_tables.hpp"

#include <cstddef>
#include <cstdint>

// Part of the step: included by the step's own files alone, so that every visit is inlined
// whole.

namespace step {

// Whether a particle of `mover` may enter the cell of `target`, as OpenNeighbors decides it.
// Without Wide, for a world that holds no wide material, which need not be asked about.
template <bool Wide = true>
inline bool enters(const StepTables& tables, const StepMaterial& mover, const Particle& target) {
    return Wide && is_wide(target.material)
               ? !target.moved && mover.density > tables.materials[target.material].density
               : mover.open_states[cell_state(target.material, target.moved)] != 0;
}

// Where a particle that has drawn a sideways move, into the cell (x, y), ends its flow under
// the natural rules: on along the row in the same direction while the way is open, and down into
// every opening beneath it on the way (up, for a gas), as far as its material spreads, counting
// each cell it passes. A liquid poured on a slope so runs down it and along the floor, and a pool
// finds its level. The place in storage it ends in.
struct FlowEnd {
    int x;
    int y;
};
template <bool Wide = true>
inline FlowEnd flow_end(const StepTables& tables, const Particle* cells, int width, int rows, int x,
                        int y, int direction, const StepMaterial& mover,
                        const NaturalMaterial& flow) {
    const auto at = [&](int cx, int cy) -> const Particle& {
        return cells[static_cast<std::ptrdiff_t>(cy) * width + cx];
    };
    for (int s = 1; s < flow.spreads; ++s) {
        const int fall_row = y + flow.falls;
        if (flow.falls != 0 && fall_row >= 0 && fall_row < rows &&
            enters<Wide>(tables, mover, at(x, fall_row))) {
            y = fall_row;
            continue;
        }
        const int next = x + direction;
        if (next < 0 || next >= width || !enters<Wide>(tables, mover, at(next, y))) {
            break;
        }
        x = next;
    }
    return {x, y};
}

}  // namespace step
