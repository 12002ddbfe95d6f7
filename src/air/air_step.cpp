#include "air/air_step.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace {

// What a cell's side reads of the cell beyond it: inside the world, that cell; beyond an edge,
// the room, at pressure 0, as open as the cell itself, its flow the cell's own (air leaves as
// freely as it comes).
struct Beyond {
    float pressure;
    float openness;
    float flow_x;
    float flow_y;
};

class AirGrid {
public:
    AirGrid(const AirField& air, const std::vector<float>& openness)
        : air(air), openness(openness), columns(air.columns), rows(air.rows) {}

    // The cell beside (x, y) by (dx, dy), one of the four sides; the flow read from `flow_x`
    // and `flow_y`.
    Beyond beside(int x, int y, int dx, int dy, const std::vector<float>& flow_x,
                  const std::vector<float>& flow_y) const {
        const int nx = x + dx;
        const int ny = y + dy;
        const std::size_t own = index(x, y);
        if (nx < 0 || nx >= columns || ny < 0 || ny >= rows) {
            return {0.0f, openness[own], flow_x[own], flow_y[own]};
        }
        const std::size_t k = index(nx, ny);
        return {air.pressure[k], openness[k], flow_x[k], flow_y[k]};
    }
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(columns) +
               static_cast<std::size_t>(x);
    }

    const AirField& air;
    const std::vector<float>& openness;
    const int columns;
    const int rows;
};

// The four sides of a cell, as a side reads them.
struct Sides {
    Beyond left;
    Beyond right;
    Beyond up;
    Beyond down;
};

Sides sides_of(const AirGrid& grid, int x, int y, const std::vector<float>& flow_x,
               const std::vector<float>& flow_y) {
    return {grid.beside(x, y, -1, 0, flow_x, flow_y), grid.beside(x, y, 1, 0, flow_x, flow_y),
            grid.beside(x, y, 0, -1, flow_x, flow_y), grid.beside(x, y, 0, 1, flow_x, flow_y)};
}

// How open each side of a cell of openness `own_open` is: the lesser of the two cells' openness.
struct SideWeights {
    float left;
    float right;
    float up;
    float down;
};

SideWeights weights_of(float own_open, const Sides& s) {
    return {std::min(own_open, s.left.openness), std::min(own_open, s.right.openness),
            std::min(own_open, s.up.openness), std::min(own_open, s.down.openness)};
}

// The sums below are written as (left with right) plus (up with down), each pair added the
// same way whichever of its two comes first, so that a mirrored field gives the mirrored bits.

// The flows of a step, from the field as it stands, into `next`.
void step_flows(const AirGrid& grid, AirField& next) {
    const AirTunables& t = air_tunables;
    const AirField& air = grid.air;
    for (int y = 0; y < grid.rows; ++y) {
        for (int x = 0; x < grid.columns; ++x) {
            const std::size_t i = grid.index(x, y);
            const float own_open = grid.openness[i];
            if (own_open == 0.0f) {
                next.flow_x[i] = 0.0f;
                next.flow_y[i] = 0.0f;
                continue;
            }
            const Sides s = sides_of(grid, x, y, air.flow_x, air.flow_y);
            const SideWeights w = weights_of(own_open, s);
            const float wl = w.left;
            const float wr = w.right;
            const float wu = w.up;
            const float wd = w.down;
            const float p = air.pressure[i];
            const float vx = air.flow_x[i];
            const float vy = air.flow_y[i];
            // Down the pressure's slope: a side closed by a wall has none.
            const float slope_x = wl * (s.left.pressure - p) + wr * (p - s.right.pressure);
            const float slope_y = wu * (s.up.pressure - p) + wd * (p - s.down.pressure);
            const float even_x = (wl * (s.left.flow_x - vx) + wr * (s.right.flow_x - vx)) +
                                 (wu * (s.up.flow_x - vx) + wd * (s.down.flow_x - vx));
            const float even_y = (wl * (s.left.flow_y - vy) + wr * (s.right.flow_y - vy)) +
                                 (wu * (s.up.flow_y - vy) + wd * (s.down.flow_y - vy));
            const float half_push = 0.5f * t.flow_from_pressure;
            next.flow_x[i] = (vx + half_push * slope_x) * t.flow_kept + t.flow_spread * even_x;
            next.flow_y[i] = (vy + half_push * slope_y) * t.flow_kept + t.flow_spread * even_y;
        }
    }
}

// The pressures of a step, from the field's pressures and the step's new flows in `next`.
void step_pressures(const AirGrid& grid, AirField& next) {
    const AirTunables& t = air_tunables;
    const AirField& air = grid.air;
    for (int y = 0; y < grid.rows; ++y) {
        for (int x = 0; x < grid.columns; ++x) {
            const std::size_t i = grid.index(x, y);
            const float own_open = grid.openness[i];
            if (own_open == 0.0f) {
                next.pressure[i] = 0.0f;
                continue;
            }
            const Sides s = sides_of(grid, x, y, next.flow_x, next.flow_y);
            const SideWeights w = weights_of(own_open, s);
            const float wl = w.left;
            const float wr = w.right;
            const float wu = w.up;
            const float wd = w.down;
            const float p = air.pressure[i];
            const float vx = next.flow_x[i];
            const float vy = next.flow_y[i];
            // What the flow over each side carries in, less what it carries out: the same sum for
            // the two cells a side joins, so that what leaves one enters the other.
            const float carried_x = wl * (s.left.flow_x + vx) - wr * (vx + s.right.flow_x);
            const float carried_y = wu * (s.up.flow_y + vy) - wd * (vy + s.down.flow_y);
            const float spread = (wl * (s.left.pressure - p) + wr * (s.right.pressure - p)) +
                                 (wu * (s.up.pressure - p) + wd * (s.down.pressure - p));
            next.pressure[i] = p + 0.5f * t.pressure_from_flow * (carried_x + carried_y) +
                               t.pressure_spread * spread;
        }
    }
}

// A value within its limit, and 0 where it is too small to matter.
float settled(float value, float limit) {
    if (std::fabs(value) < air_tunables.rest_below) {
        return 0.0f;
    }
    return std::clamp(value, -limit, limit);
}

void settle(AirField& air) {
    for (std::size_t k = 0; k < air.cells(); ++k) {
        air.pressure[k] = settled(air.pressure[k], air_tunables.pressure_limit);
        air.flow_x[k] = settled(air.flow_x[k], air_tunables.flow_limit);
        air.flow_y[k] = settled(air.flow_y[k], air_tunables.flow_limit);
    }
}

}  // namespace

bool mark_flowing_rows(const AirField& air, std::vector<std::uint8_t>& flowing_rows) {
    bool any = false;
    for (int ay = 0; ay < air.rows; ++ay) {
        bool flows = false;
        const std::size_t first =
            static_cast<std::size_t>(ay) * static_cast<std::size_t>(air.columns);
        for (std::size_t k = first; k < first + static_cast<std::size_t>(air.columns); ++k) {
            flows = flows || air.flow_x[k] != 0.0f || air.flow_y[k] != 0.0f;
        }
        flowing_rows[static_cast<std::size_t>(ay)] = flows ? 1 : 0;
        any |= flows;
    }
    return any;
}

float push_share_of(float density) {
    if (density <= air_tunables.light_density) {
        return 1.0f;
    }
    return air_tunables.light_density / density;
}

AirTable make_air_table(const Catalogue& catalogue) {
    AirTable table;
    for (std::size_t m = 0; m < catalogue.count; ++m) {
        const Material& material = catalogue.materials.data[m];
        AirMaterial& air = table.materials.data[m];
        const bool solid = material.behavior == BehaviorID::Solid;
        air.blocks = solid && static_cast<MaterialID>(m) != MaterialID::Air;
        air.push_share = solid ? 0.0f : push_share_of(material.density);
        air.blast =
            static_cast<std::int32_t>(std::lround(material.natural.blast_pressure * blast_units));
        if (material.natural.shatters_above) {
            air.shatters_above = *material.natural.shatters_above;
            air.shatters_into = material.natural.shatters_into;
            table.lowest_shatter = std::min(table.lowest_shatter, air.shatters_above);
        }
    }
    return table;
}

void measure_openness(const AirTable& table, const Particle* cells, int width, int height,
                      std::vector<float>& openness) {
    const int span = AirField::span;
    const int columns = (width + span - 1) / span;
    for (int ay = 0; ay * span < height; ++ay) {
        const int y0 = ay * span;
        const int y1 = std::min(y0 + span, height);
        for (int ax = 0; ax < columns; ++ax) {
            const int x0 = ax * span;
            const int x1 = std::min(x0 + span, width);
            int open = 0;
            for (int y = y0; y < y1; ++y) {
                const Particle* row = cells + static_cast<std::ptrdiff_t>(y) * width;
                for (int x = x0; x < x1; ++x) {
                    open += table.materials[row[x].material].blocks ? 0 : 1;
                }
            }
            openness[static_cast<std::size_t>(ay) * static_cast<std::size_t>(columns) +
                     static_cast<std::size_t>(ax)] =
                static_cast<float>(open) / static_cast<float>((x1 - x0) * (y1 - y0));
        }
    }
}

bool step_air(AirField& air, AirWork& work, const AirTable& table, const Particle* cells, int width,
              int height) {
    if (!work.any_added && air.at_rest()) {
        return false;
    }
    if (work.any_added) {
        for (std::size_t k = 0; k < air.cells(); ++k) {
            if (work.added[k] != 0) {
                air.pressure[k] += static_cast<float>(work.added[k]) / blast_units;
                work.added[k] = 0;
            }
        }
        work.any_added = false;
    }
    measure_openness(table, cells, width, height, work.openness);
    const AirGrid grid(air, work.openness);
    step_flows(grid, work.next);
    step_pressures(grid, work.next);
    settle(work.next);
    std::swap(air.pressure, work.next.pressure);
    std::swap(air.flow_x, work.next.flow_x);
    std::swap(air.flow_y, work.next.flow_y);
    return true;
}
