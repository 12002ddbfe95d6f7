#pragma once

#include "air/air_step.hpp"
#include "random/keyed_random.hpp"
#include "sand/particles.hpp"
#include "step/moves.hpp"
#include "step/natural_flow.hpp"
#include "step/step.hpp"
#include "step/step_tables.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Part of the step: included by the step's own files alone, so that every visit is inlined
// whole. What the air does to the particles under the natural rules, apart from the air's own
// step (air/air_step.hpp): it carries what moves, and after the sweep it takes its own step,
// and what it has pushed past their strength shatters.

namespace step {

// Whole cells of a push of `sixteenths` of a cell, the part of a cell left over made a whole one
// with its chance by `draw` (0 to 15): on average the push itself, the same either way.
inline int whole_cells(int sixteenths, std::uint32_t draw) {
    const int cells = (std::abs(sixteenths) + static_cast<int>(draw)) / 16;
    return sixteenths < 0 ? -cells : cells;
}

// Where the air carries a moving particle of `material`, of `mover`, from the cell (x, y) in
// this step: along the air's push (air_push) by whole cells, as far as it may enter each cell on
// the straight path, written into (dx, dy) from it. False where the air takes it nowhere, and the
// particle moves as it would in still air.
//
// Until particles carry a velocity of their own this stands in for one: the push is the velocity
// the air gives, walked in the step it is given.
template <bool Wide>
inline bool air_carries(const StepWorld& world, const StepMaterial& mover, MaterialID material,
                        int x, int y, int& dx, int& dy) {
    const AirState& air = *world.air;
    const float share = world.tables.air.materials[material].push_share;
    if (share == 0.0f) {
        return false;
    }
    const AirPush push = air_push(air.field, x, y, share);
    if ((push.x | push.y) == 0) {
        return false;
    }
    // One word for both axes, four bits each, and one for each air cell: the particles under one
    // air cell round their pushes alike and move together, as a parcel of air carries them.
    const auto word = static_cast<std::uint32_t>(
        air.draws.word(static_cast<std::uint32_t>(air.field.index_over(x, y)), DrawPurpose::Air) >>
        32);
    const int tx = whole_cells(push.x, word & 15u);
    const int ty = whole_cells(push.y, (word >> 4) & 15u);
    // The straight path, one cell at a time along the longer axis and the shorter one's share of
    // it rounded toward 0 (the same either way: a mirrored path is the mirror), stopping before
    // the first cell it may not enter.
    const int steps = std::max(std::abs(tx), std::abs(ty));
    const int long_x = std::abs(tx) == steps ? (tx > 0 ? 1 : -1) : 0;
    const int long_y = long_x == 0 ? (ty > 0 ? 1 : -1) : 0;
    const int short_total = long_x != 0 ? std::abs(ty) : std::abs(tx);
    const int short_x = long_x != 0 ? 0 : (tx > 0 ? 1 : -1);
    const int short_y = long_x != 0 ? (ty > 0 ? 1 : -1) : 0;
    int last_x = 0;
    int last_y = 0;
    int along = 0;
    for (int s = 1; s <= steps; ++s) {
        int ox = last_x + long_x;
        int oy = last_y + long_y;
        along += short_total;
        if (along >= steps) {
            along -= steps;
            ox += short_x;
            oy += short_y;
        }
        const int nx = x + ox;
        const int ny = y + oy;
        if (nx < 0 || nx >= world.width || ny < 0 || ny >= world.height ||
            !enters<Wide>(world.tables, mover,
                          world.cells[static_cast<std::ptrdiff_t>(ny) * world.width + nx])) {
            break;
        }
        last_x = ox;
        last_y = oy;
    }
    dx = last_x;
    dy = last_y;
    return (last_x | last_y) != 0;
}

// After the particles' step: the air's step, then what shatters. Whether the air moves (or
// moved): every chunk of the next step is then visited, since the air may push or break what it
// passes over wherever it is.
bool air_after_sweep(StepWorld& world);

}  // namespace step
