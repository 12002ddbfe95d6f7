#pragma once

#include "air/air_field.hpp"
#include "catalogue/catalogue.hpp"
#include "random/keyed_random.hpp"
#include "sand/particles.hpp"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

// The air's own step, once a natural step, and what it asks of the materials. The classic rules
// never step or read the air.
//
// Each air cell holds a pressure (over the room's, which is 0) and a flow (world cells a step).
// Once a step, read from the field as it stands and written into a second one (so that no cell
// sees another's new values and the result does not depend on the order of the cells):
// - the flow speeds up down the pressure's slope and slows a little by itself, and each cell's
//   flow evens out with its neighbours';
// - pressure moves with the flow across each side of a cell (what leaves one cell enters the
//   next, so a closed room keeps its air) and evens out with the neighbours';
// - solids block it: a side passes air in proportion to the lesser openness of the two cells it
//   joins, an air cell's openness being the share of its cells that hold no solid. A wall that
//   fills whole air cells stops the air; a thinner one slows it.
// - the world's edges are open: beyond them lies the room, at pressure 0, into which pressure
//   leaks, so that a world's air comes back to rest.
// Values too small to matter are set to 0, so that still air is exactly at rest and costs
// nothing: a step over air at rest with nothing added to it is skipped, as it would leave the
// air as it is.

// How strongly the air does each thing, with the defaults the program runs with.
struct AirTunables {
    // Flow gained a step for each unit of pressure difference between the two sides of a cell.
    float flow_from_pressure = 0.3f;
    // The share of the flow across a side that carries pressure over it.
    float pressure_from_flow = 0.5f;
    // The share of a cell's flow that is left after a step.
    float flow_kept = 0.985f;
    // The share of a pressure difference with a neighbour that passes to it in a step.
    float pressure_spread = 0.08f;
    // The share of a flow difference with a neighbour that evens out in a step.
    float flow_spread = 0.06f;
    // The largest pressure and flow either way.
    float pressure_limit = 512.0f;
    float flow_limit = 32.0f;
    // A pressure or flow smaller than this either way is 0.
    float rest_below = 1.0f / 1024.0f;
    // A moving particle takes on the air's whole flow at this density and below, a share in
    // proportion to it above (sand: a quarter).
    float light_density = 0.5f;
};
inline constexpr AirTunables air_tunables{};

// What a blast adds is counted in these parts of a unit of pressure, in whole numbers, so that
// the sum of what many particles add in one step is the same in whatever order they add it.
inline constexpr float blast_units = 256.0f;

// What one material is to the air.
struct AirMaterial {
    // Whether it fills its cell, so that no air passes there: a solid's.
    bool blocks = false;
    // The share of the air's flow a moving particle of it takes on (see air_push); 0 for what
    // never moves.
    float push_share = 0.0f;
    // What it adds to the pressure of its air cell for every step it burns, in blast_units.
    std::int32_t blast = 0;
    // Past this pressure around it, it becomes `shatters_into`.
    float shatters_above = std::numeric_limits<float>::infinity();
    MaterialID shatters_into = MaterialID::Air;
};

struct AirTable {
    Table<AirMaterial, MaterialID> materials;
    // The lowest pressure anything shatters at: below it no cell need be looked at.
    float lowest_shatter = std::numeric_limits<float>::infinity();
};

AirTable make_air_table(const Catalogue& catalogue);

// The air step's scratch, kept by the world from step to step so that no step allocates: the
// second field the step writes into, each air cell's openness, and what blasts have added in the
// step so far.
struct AirWork {
    AirWork() = default;
    explicit AirWork(const AirField& air)
        : next(air),
          openness(air.cells(), 1.0f),
          added(air.cells(), 0),
          flowing_rows(static_cast<std::size_t>(air.rows), 0) {}

    AirField next;
    std::vector<float> openness;
    std::vector<std::int32_t> added;
    bool any_added = false;
    // For each row of air cells, whether any of them flows: the rows of world cells under the
    // others are swept without asking the air.
    std::vector<std::uint8_t> flowing_rows;
};

// Marks the rows of `air` in which any cell flows; whether any does.
bool mark_flowing_rows(const AirField& air, std::vector<std::uint8_t>& flowing_rows);

// The air as one natural step sees it: the field, the scratch, the materials, the step's keyed
// draws, and whether any of the air flows as the step begins (if not, nothing is pushed; which
// rows do is in work.flowing_rows).
struct AirState {
    AirField& field;
    AirWork& work;
    const AirTable& table;
    KeyedDraws draws;
    bool moving;

    // A particle of `material` at the world's cell (x, y) burns through a step.
    void burns(MaterialID material, int x, int y) {
        const std::int32_t blast = table.materials[material].blast;
        if (blast != 0) {
            work.added[field.index_over(x, y)] += blast;
            work.any_added = true;
        }
    }
};

// Each air cell's openness over a world of width by height cells, row by row.
void measure_openness(const AirTable& table, const Particle* cells, int width, int height,
                      std::vector<float>& openness);

// One step of the air over the cells, as the top of this file says: what blasts have added is
// taken in first. False where the air was at rest with nothing added, and is left so.
bool step_air(AirField& air, AirWork& work, const AirTable& table, const Particle* cells, int width,
              int height);

// The push of the air on a moving particle at the world's cell (x, y) whose material takes on
// `push_share` of the flow (AirMaterial::push_share): the velocity it gains, in sixteenths of a
// cell a step, within what a particle's velocity holds.
struct AirPush {
    int x = 0;
    int y = 0;
};
inline AirPush air_push(const AirField& air, int x, int y, float push_share) {
    const std::size_t k = air.index_over(x, y);
    if (air.flow_x[k] == 0.0f && air.flow_y[k] == 0.0f) {
        return {};
    }
    const float scale = push_share * 16.0f;
    const auto sixteenths = [scale](float flow) {
        const float v = flow * scale;
        // Rounded to the nearest, halves away from 0, the same either way, so that a mirrored
        // world is pushed mirrored.
        const float held = v > 127.0f ? 127.0f : v < -127.0f ? -127.0f : v;
        return static_cast<int>(held + (held < 0.0f ? -0.5f : 0.5f));
    };
    return {sixteenths(air.flow_x[k]), sixteenths(air.flow_y[k])};
}

// The share of the air's flow a moving particle of `density` takes on.
float push_share_of(float density);
