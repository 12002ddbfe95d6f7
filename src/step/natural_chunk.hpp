#pragma once

#include "air/air_step.hpp"
#include "random/keyed_random.hpp"
#include "sand/particles.hpp"
#include "step/apply_forces.hpp"
#include "step/changes.hpp"
#include "step/chunks.hpp"
#include "step/draws.hpp"
#include "step/material_pass.hpp"
#include "step/momentum.hpp"
#include "step/moves.hpp"
#include "step/natural_flow.hpp"
#include "step/natural_rules.hpp"
#include "step/sleep.hpp"
#include "step/step.hpp"
#include "step/step_tables.hpp"
#include "step/sweep_block.hpp"
#include "tunables/tunables.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

// Part of the step: included by the step's own files alone, so that every visit is inlined
// whole.

namespace step {

// The visits of one chunk in one natural step: rows from the bottom up, each row's newer
// materials' pass first, then its visits in a direction keyed by the row and the step. Every
// draw is keyed by the cell the particle is in as its visit begins (or, in the pass, as its turn
// begins) and what it is for; every cell read or written lies within ChunkGrid::reach of the
// chunk. What the visits write and whether any might have done something had it drawn otherwise
// go to world.activity. Without Wide, for a world that holds no wide material and cannot come to
// hold one, whose cells need not be asked about one.
template <bool Wide>
class NaturalChunk {
public:
    NaturalChunk(StepWorld& world, const CellBox& chunk)
        : world(world),
          cells(world.cells),
          width(world.width),
          height(world.height),
          tables(world.tables),
          draws(world.draws),
          activity(*world.activity),
          chunk(chunk) {}

    // `with_pass`: whether the world held any active particle as the step began.
    void run(bool with_pass) {
        for (int y = chunk.y1 - 1; y >= chunk.y0; --y) {
            // Every visit reads the row above, which the hardware does not see coming when the
            // rows are taken a chunk's width at a time: it is fetched ahead, a line at a time.
            if (y > 0) {
                const Particle* const above = cells + static_cast<std::ptrdiff_t>(y - 1) * width;
                for (int x = std::max(chunk.x0 - 1, 0); x < std::min(chunk.x1 + 1, width); x += 4) {
                    __builtin_prefetch(above + x);
                }
            }
            if (with_pass) {
                natural_material_pass(world, y, chunk.x0, chunk.x1);
            }
            const auto row_key = static_cast<std::uint32_t>(y * width + chunk.x0);
            const bool leftward = (draws.word(row_key, DrawPurpose::RowDirection) & 1u) != 0;
            const int span = chunk.x1 - chunk.x0;
            const bool inner_row = y > 0 && y < height - 1;
            for (int k = 0; k < span; ++k) {
                const int x = leftward ? chunk.x1 - 1 - k : chunk.x0 + k;
                if (inner_row && x > 0 && x < width - 1) {
                    visit<true>(x, y);
                } else {
                    visit<false>(x, y);
                }
            }
        }
    }

private:
    StepWorld& world;
    Particle* const cells;
    const int width;
    const int height;
    const StepTables& tables;
    const KeyedDraws& draws;
    ChunkActivity& activity;
    const CellBox chunk;

    // The sides a visit exchanges heat with, as neighbours numbered in move order.
    static constexpr std::array<int, 4> sides = {1, 3, 4, 6};

    static constexpr int move_at(int dx, int dy) { return (dy + 1) * 3 + dx + 1; }
    static constexpr unsigned bit_of(int move) {
        return 1u << (move < stay_move ? move : move - 1);
    }
    template <bool Inside>
    bool on_grid(int x, int y, int k) const {
        const int nx = x + move_columns[static_cast<std::size_t>(neighbor_move(k))];
        const int ny = y + move_rows[static_cast<std::size_t>(neighbor_move(k))];
        return Inside || (nx >= 0 && nx < width && ny >= 0 && ny < height);
    }
    const Particle& neighbor(int index, int k) const {
        return cells[index + static_cast<int>(storage_step(neighbor_move(k), width))];
    }

    template <bool Inside>
    void visit(int x, int y);
    // Whether heat exchange would leave the particle at `temp` as it is: every side holds its
    // temperature, or is the room (air, or beyond the edge) and it is at room temperature.
    template <bool Inside>
    bool heat_even(int x, int y, int index, float temp) const;
    void phase_change(Particle& cell, int index, float tested);
    template <bool Inside>
    void move(int x, int y, int index);
    // A liquid beside an opening with more of itself standing on it is pushed out sideways, the
    // faster the deeper it stands (as far as ChunkGrid::reach above it), so that a column of it
    // slumps and spreads rather than trickling down its sides.
    void jet(int x, int y, unsigned open, int coin, const NaturalMaterial& flow, Velocity& v) const;
    // A liquid (or gas) at its surface, shut in by more of itself, flows through it along its row
    // to the first cell beyond it that it may enter, and on from there as a flow goes: how a body
    // of it finds its level. Whether it moved.
    bool through_flow(int x, int y, int index, const StepMaterial& mover);
    // The neighbours the particle may enter and its behavior weighs, bit k for neighbour k;
    // `beside_moved` set where one has moved in this step.
    template <bool Inside>
    unsigned open_around(int x, int y, int index, const StepMaterial& mover,
                         bool& beside_moved) const;
    // The move drawn among the open ones, on as a flow where it is sideways: false to stay.
    bool drawn_move(int x, int y, unsigned open, std::uint64_t word, const StepMaterial& mover,
                    const NaturalMaterial& flow, Velocity& v, int& tx, int& ty) const;
    // The particle at (x, y) goes to (tx, ty) with velocity `v`, and what was there to (x, y).
    void place(int x, int y, int tx, int ty, Velocity v);
    // Travels along `v` while it is a cell a step or faster, cell by cell, stopping at the first
    // cell it may not enter: true, with where it ends in (tx, ty), when it gets anywhere.
    bool travel(int x, int y, const StepMaterial& mover, const NaturalMaterial& flow,
                std::uint64_t spare, Velocity& v, int& tx, int& ty) const;
    // The moving air drags the particle's velocity halfway to its own a step, as far as the
    // particle's material takes the air's push (see air_push): it speeds it up along the flow,
    // and never slows it.
    void air_drags(Velocity& v, int x, int y, MaterialID material) const {
        const float share = tables.air.materials[material].push_share;
        if (share == 0.0f) {
            return;
        }
        const AirPush push = air_push(world.air->field, x, y, share);
        const auto toward = [](int& speed, int wind) {
            if ((wind > 0 && speed < wind) || (wind < 0 && speed > wind)) {
                speed += (wind - speed + (wind > speed ? 1 : -1)) / 2;
            }
        };
        toward(v.x, push.x);
        toward(v.y, push.y);
    }
    // The particle stays where it is, at rest.
    void rest(Particle& cell, int x, int y) {
        if ((cell.velocity_x | cell.velocity_y) != 0) {
            cell.velocity_x = 0;
            cell.velocity_y = 0;
            activity.wrote(x, y);
        }
    }
};

template <bool Wide>
template <bool Inside>
void NaturalChunk<Wide>::visit(int x, int y) {
    const int index = y * width + x;
    Particle& cell = cells[index];
    if (cell.material == MaterialID::Air) {
        return;
    }
    if (cell.moved) {
        // Moved here in this step, by this chunk or one before it: it has its visit in the next.
        activity.uncertain = true;
        return;
    }
    const float start = cell.temp;
    if (!heat_even<Inside>(x, y, index, start)) {
        const float temp = NaturalRules::exchanged(
            tables, cell.material, start, [&](int k) { return on_grid<Inside>(x, y, k); },
            [&](int k) -> const Particle& { return neighbor(index, k); });
        if (temp != start) {
            cell.temp = temp;
            activity.wrote(x, y);
        }
    }
    const NaturalMaterial& entry = tables.natural[cell.material];
    const float tested = cell.temp;
    if ((tested > entry.changes_above) | (tested < entry.changes_below)) {
        phase_change(cell, index, tested);
        activity.wrote(x, y);
    }
    move<Inside>(x, y, index);
}

template <bool Wide>
template <bool Inside>
bool NaturalChunk<Wide>::heat_even(int x, int y, int index, float temp) const {
    // Worked out for all four sides with no branch on what they hold, which in a busy world
    // would go either way at random.
    const bool at_room = temp == tunables.room_temperature;
    bool even = true;
#pragma GCC unroll 4
    for (const int k : sides) {
        if (on_grid<Inside>(x, y, k)) {
            const Particle& other = neighbor(index, k);
            const bool air = other.material == MaterialID::Air;
            even &= (air & at_room) | (!air & (other.temp == temp));
        } else {
            even &= at_room;
        }
    }
    return even;
}

template <bool Wide>
void NaturalChunk<Wide>::phase_change(Particle& cell, int index, float tested) {
    // As the classic step's: past the upper threshold the lower one is not tested, and the push
    // past the threshold keeps a particle from changing straight back.
    const NaturalMaterial& entry = tables.natural[cell.material];
    MaterialID into = cell.material;
    float temp = tested;
    if (temp > entry.changes_above) {
        into = entry.above_into;
        temp += tunables.phase_push;
    } else if (temp < entry.changes_below) {
        into = entry.below_into;
        temp -= tunables.phase_push;
    }
    if (into != cell.material) {
        const std::uint64_t word =
            draws.word(static_cast<std::uint32_t>(index), DrawPurpose::Color);
        change_material(world, cell, into, temp,
                        keyed_color(world.catalogue.materials[into], word));
    }
}

template <bool Wide>
template <bool Inside>
void NaturalChunk<Wide>::move(int x, int y, int index) {
    Particle& cell = cells[index];
    const StepMaterial& mover = tables.materials[cell.material];
    // What has moved in this step stays; what never moves draws nothing, and stays at rest (a
    // liquid that has set keeps no speed).
    if (cell.moved) {
        return;
    }
    if (mover.weighted == 0) {
        rest(cell, x, y);
        return;
    }
    bool beside_moved = false;
    const unsigned open = open_around<Inside>(x, y, index, mover, beside_moved);
    if (open == 0) {
        // A neighbour closed only because it has moved in this step opens in the next.
        activity.uncertain |= beside_moved;
        if (!through_flow(x, y, index, mover)) {
            rest(cell, x, y);
        }
        return;
    }
    // Something may move here, whatever this step draws.
    activity.uncertain = true;
    NaturalMaterial flow = tables.natural[cell.material];
    flow.spreads = static_cast<std::uint8_t>(std::min<int>(flow.spreads, ChunkGrid::reach));
    const int falls = flow.falls;
    const auto key = static_cast<std::uint32_t>(index);
    // One word for the whole move: its top bits draw the move, as the classic draw's would, and
    // its low twenty, which decide nothing there, the coin tosses and the fractions of a cell.
    const std::uint64_t word = draws.word(key, DrawPurpose::Move);
    const std::uint64_t spare = word;
    const int coin = (spare & 16u) != 0 ? 1 : -1;

    Velocity v{cell.velocity_x, cell.velocity_y};
    apply_forces(v, flow);
    if (world.air != nullptr && world.air->moving) {
        air_drags(v, x, y, cell.material);
    }
    const bool falling_open = falls != 0 && (open & bit_of(move_at(0, falls))) != 0;
    if (falls != 0 && !falling_open && v.y * falls > 0) {
        // Stopped: what it had of speed along its fall goes sideways.
        stop_fall(v, v.x > 0 ? 1 : v.x < 0 ? -1 : coin, flow);
    }
    if (flow.spreads > 1 && falls != 0 && !falling_open) {
        jet(x, y, open, coin, flow, v);
    }
    int tx = x;
    int ty = y;
    const int way = v.x > 0 ? 1 : -1;
    if (flow.spreads > 1 && falls != 0 && !falling_open && v.x != 0 &&
        (open & bit_of(move_at(way, 0))) != 0) {
        // Running along the ground the way it is going, as far as a flow goes.
        const FlowEnd end =
            flow_end<Wide>(tables, cells, width, height, x + way, y, way, mover, flow);
        tx = end.x;
        ty = end.y;
        v.y = 0;
    } else if (!travel(x, y, mover, flow, spare, v, tx, ty) &&
               !drawn_move(x, y, open, word, mover, flow, v, tx, ty)) {
        rest(cell, x, y);
        return;
    }
    v.x = slowed(v.x, flow);
    place(x, y, tx, ty, v);
}

template <bool Wide>
template <bool Inside>
unsigned NaturalChunk<Wide>::open_around(int x, int y, int index, const StepMaterial& mover,
                                         bool& beside_moved) const {
    unsigned open = 0;
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) {
        if (on_grid<Inside>(x, y, k)) {
            const Particle& other = neighbor(index, k);
            open |= unsigned{enters<Wide>(tables, mover, other)} << k;
            beside_moved |= other.moved;
        }
    }
    return open & mover.weighted;
}

template <bool Wide>
bool NaturalChunk<Wide>::drawn_move(int x, int y, unsigned open, std::uint64_t word,
                                    const StepMaterial& mover, const NaturalMaterial& flow,
                                    Velocity& v, int& tx, int& ty) const {
    const int drawn = move_for_draw(tables.move_draws[mover.behavior][open], word);
    if (drawn == stay_move) {
        return false;
    }
    const int dx = move_columns[static_cast<std::size_t>(drawn)];
    const int dy = move_rows[static_cast<std::size_t>(drawn)];
    tx = x + dx;
    ty = y + dy;
    if (dy == 0 && flow.spreads > 1) {
        const FlowEnd end = flow_end<Wide>(tables, cells, width, height, tx, ty, dx, mover, flow);
        tx = end.x;
        ty = end.y;
        v.x = dx * std::max(std::abs(v.x), Momentum::flowing);
        v.y = 0;
    } else if (flow.falls != 0 && dy == flow.falls) {
        v.x = dx * std::abs(v.x);
    } else {
        v = Velocity{};
    }
    return true;
}

template <bool Wide>
void NaturalChunk<Wide>::place(int x, int y, int tx, int ty, Velocity v) {
    Particle& cell = cells[y * width + x];
    Particle* const target = cells + static_cast<std::ptrdiff_t>(ty) * width + tx;
    move_particle(&cell, target);
    target->velocity_x = static_cast<std::int8_t>(v.x);
    target->velocity_y = static_cast<std::int8_t>(v.y);
    // What it displaced is moved aside, at rest, and may be entered again in this step: its place
    // has had its visit, and another particle may follow into it (a column over an opening
    // slides down it in one step).
    cell.velocity_x = 0;
    cell.velocity_y = 0;
    cell.moved = false;
    activity.wrote(x, y);
    activity.wrote(tx, ty);
}

template <bool Wide>
bool NaturalChunk<Wide>::through_flow(int x, int y, int index, const StepMaterial& mover) {
    Particle& cell = cells[index];
    NaturalMaterial flow = tables.natural[cell.material];
    const int falls = flow.falls;
    if (flow.spreads <= 1 || falls == 0) {
        return false;
    }
    const MaterialID own = cell.material;
    const int surface = y - falls;
    if (surface >= 0 && surface < height && cells[surface * width + x].material == own) {
        return false;
    }
    // How far along the row each way the first cell it may enter lies, 0 for none.
    std::array<int, 2> exits{};
    for (std::size_t side = 0; side < 2; ++side) {
        const int d = side == 0 ? -1 : 1;
        for (int k = 1; k < ChunkGrid::reach; ++k) {
            const int px = x + d * k;
            if (px < 0 || px >= width) {
                break;
            }
            const Particle& other = cells[y * width + px];
            if (other.material == own) {
                continue;
            }
            if (enters<Wide>(tables, mover, other)) {
                exits[side] = k;
            }
            break;
        }
    }
    if ((exits[0] | exits[1]) == 0) {
        return false;
    }
    activity.uncertain = true;
    std::size_t side = exits[0] != 0 ? 0 : 1;
    if (exits[0] != 0 && exits[1] != 0) {
        side = draws.word(static_cast<std::uint32_t>(index), DrawPurpose::Flow) & 1u;
    }
    const int d = side == 0 ? -1 : 1;
    const int k = exits[side];
    flow.spreads = static_cast<std::uint8_t>(std::min<int>(flow.spreads, ChunkGrid::reach - k));
    const FlowEnd end = flow_end<Wide>(tables, cells, width, height, x + d * k, y, d, mover, flow);
    Particle* const target = cells + static_cast<std::ptrdiff_t>(end.y) * width + end.x;
    move_particle(&cell, target);
    target->velocity_x = static_cast<std::int8_t>(d * Momentum::flowing);
    target->velocity_y = 0;
    cell.velocity_x = 0;
    cell.velocity_y = 0;
    cell.moved = false;
    activity.wrote(x, y);
    activity.wrote(end.x, end.y);
    return true;
}

template <bool Wide>
void NaturalChunk<Wide>::jet(int x, int y, unsigned open, int coin, const NaturalMaterial& flow,
                             Velocity& v) const {
    const int towards = v.x > 0 ? 1 : v.x < 0 ? -1 : coin;
    int side = 0;
    for (const int d : {towards, -towards}) {
        if (side == 0 && (open & bit_of(move_at(d, 0))) != 0) {
            side = d;
        }
    }
    if (side == 0) {
        return;
    }
    const MaterialID own = cells[y * width + x].material;
    int depth = 0;
    for (int ay = y - flow.falls; depth < ChunkGrid::reach && ay >= 0 && ay < height;
         ay -= flow.falls) {
        if (cells[static_cast<std::ptrdiff_t>(ay) * width + x].material != own) {
            break;
        }
        ++depth;
    }
    if (depth >= 2) {
        v.x = side * std::min(Momentum::fastest, std::max(std::abs(v.x), 16 + depth * 4));
    }
}

template <bool Wide>
bool NaturalChunk<Wide>::travel(int x, int y, const StepMaterial& mover,
                                const NaturalMaterial& flow, std::uint64_t spare, Velocity& v,
                                int& tx, int& ty) const {
    const int cx = cells_at(v.x, spare >> 8);
    const int cy = cells_at(v.y, spare >> 12);
    const int steps = std::max(cx, cy);
    if (steps == 0) {
        return false;
    }
    const int sx = v.x < 0 ? -1 : 1;
    const int sy = v.y < 0 ? -1 : 1;
    const auto open_at = [&](int px, int py) {
        return px >= 0 && px < width && py >= 0 && py < height &&
               enters<Wide>(tables, mover, cells[static_cast<std::ptrdiff_t>(py) * width + px]);
    };
    int px = x;
    int py = y;
    for (int i = 1; i <= steps; ++i) {
        // The cell of the line from (x, y) to its end that this step reaches, rounded.
        const int nx = x + sx * ((2 * cx * i + steps) / (2 * steps));
        const int ny = y + sy * ((2 * cy * i + steps) / (2 * steps));
        if (open_at(nx, ny)) {
            px = nx;
            py = ny;
            continue;
        }
        if (ny != py && !open_at(px, ny)) {
            // Stopped going down (or, for what rises, up).
            stop_fall(v, v.x > 0 ? 1 : v.x < 0 ? -1 : ((spare >> 16) & 1u) != 0 ? 1 : -1, flow);
        } else {
            // Stopped going sideways.
            v.x = 0;
        }
        break;
    }
    tx = px;
    ty = py;
    return px != x || py != y;
}

}  // namespace step
