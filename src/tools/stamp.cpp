/*
 * Copies blocks of particles out of the world, turns or mirrors them, and writes them back. Copies
 * drop the marks of the step they were taken in. The test for a change and the write share one
 * walk over the stamp, which skips air and whatever falls off the grid, so both see the same
 * cells. Placing edits a captured copy of the world and restores it whole, while cutting erases
 * through an edit over the same rectangle. The conversions at the end let a stamp stand as a world
 * of its own size, and back.
 */
#include "tools/stamp.hpp"

#include "tools/apply_edit.hpp"
#include "tools/edit.hpp"

#include <algorithm>
#include <utility>

namespace {

// Cells lie row by row, in stamps as in the world: at width 5, (2, 1) is index 7. The casts come
// before the product so that it is not computed in int. A negative coordinate would wrap to a huge
// index, so callers clip first.
std::size_t index_of(sf::Vector2i size, int x, int y) {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(size.x) +
           static_cast<std::size_t>(x);
}

// The particle as a stamp keeps it: without the marks of the step it was copied in.
Particle kept(Particle particle) {
    particle.pass_marks = 0;
    particle.moved = false;
    return particle;
}

// Calls `visit(world_index, stamp_cell)` for each cell of the stamp that is not air and lands on
// the grid.
template <typename Visit>
void for_each_placed(sf::Vector2i world_size, const Stamp& stamp, sf::Vector2i top_left,
                     Visit visit) {
    for (int y = 0; y < stamp.size.y; ++y) {
        const int row = top_left.y + y;
        if (row < 0 || row >= world_size.y) {
            continue;
        }
        for (int x = 0; x < stamp.size.x; ++x) {
            const int column = top_left.x + x;
            const Particle& cell = stamp.at(x, y);
            // Air in a stamp is a hole: the world's cell under it stays as it is.
            if (column < 0 || column >= world_size.x || cell.material == MaterialID::Air) {
                continue;
            }
            visit(index_of(world_size, column, row), cell);
        }
    }
}

// Leaves out pass_marks and moved: a stamp's cells have them cleared while the world's may be set,
// and that difference alone is no change.
bool same_cell(const Particle& a, const Particle& b) {
    return a.material == b.material && a.state == b.state &&
           float_bits(a.temp) == float_bits(b.temp) && a.color == b.color &&
           a.velocity_x == b.velocity_x && a.velocity_y == b.velocity_y;
}

// The stamp's cell as it lands in a world under `rules`.
Particle landed(const Particle& cell, Rules rules) {
    Particle particle = kept(cell);
    // The test for a change and the write both go through here, so a cell copied with velocity 3
    // is compared as 0 under Classic, just as it would be written.
    if (rules == Rules::Classic) {
        particle.velocity_x = 0;
        particle.velocity_y = 0;
    }
    return particle;
}

}  // namespace

Stamp copy_stamp(const ParticleSimulation& sim, sf::Vector2i a, sf::Vector2i b) {
    const sf::Vector2i size = sim.get_size();
    // The corners may come in any order and lie off the grid. In a world 6 wide, x of 7 and -2
    // gives left 0 and right 5, both included, hence the + 1 in the size.
    const int left = std::max(std::min(a.x, b.x), 0);
    const int top = std::max(std::min(a.y, b.y), 0);
    const int right = std::min(std::max(a.x, b.x), size.x - 1);
    const int bottom = std::min(std::max(a.y, b.y), size.y - 1);
    Stamp stamp;
    // A rectangle wholly off the grid clips to a reversed range and gives a stamp without cells,
    // which cut_stamp tests for.
    if (left > right || top > bottom) {
        return stamp;
    }
    stamp.size = {right - left + 1, bottom - top + 1};
    stamp.cells.reserve(static_cast<std::size_t>(stamp.size.x) *
                        static_cast<std::size_t>(stamp.size.y));
    const std::vector<Particle>& grid = sim.get_cells();
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            stamp.cells.push_back(kept(grid[index_of(size, x, y)]));
        }
    }
    return stamp;
}

// A quarter turn clockwise. In a stamp 3 wide and 2 high, the top left cell (0, 0) goes to (1, 0)
// and (2, 1) goes to (0, 2).
Stamp turned(const Stamp& stamp) {
    Stamp out;
    out.size = {stamp.size.y, stamp.size.x};
    out.cells.resize(stamp.cells.size());
    // The cell at (x, y) goes to column (rows - 1 - y), row x.
    for (int y = 0; y < stamp.size.y; ++y) {
        for (int x = 0; x < stamp.size.x; ++x) {
            // Indexed with the turned size, because a row of the result is as long as the stamp
            // was high.
            out.cells[index_of(out.size, stamp.size.y - 1 - y, x)] = stamp.at(x, y);
        }
    }
    return out;
}

Stamp mirrored(const Stamp& stamp) {
    Stamp out = stamp;
    for (int y = 0; y < stamp.size.y; ++y) {
        for (int x = 0; x < stamp.size.x; ++x) {
            // Reads from the stamp and not from out, whose cells are already partly swapped. In a
            // stamp 4 wide, column 0 goes to column 3.
            out.cells[index_of(out.size, stamp.size.x - 1 - x, y)] = stamp.at(x, y);
        }
    }
    return out;
}

bool stamp_changes(const ParticleSimulation& sim, const Stamp& stamp, sf::Vector2i top_left) {
    const std::vector<Particle>& grid = sim.get_cells();
    const Rules rules = sim.get_rules();
    bool any = false;
    for_each_placed(sim.get_size(), stamp, top_left, [&](std::size_t index, const Particle& cell) {
        // Compared with the cell as it would land, not as the stamp holds it, so that placing the
        // same stamp twice changes nothing the second time.
        any = any || !same_cell(grid[index], landed(cell, rules));
    });
    return any;
}

bool place_stamp(ParticleSimulation& sim, const Stamp& stamp, sf::Vector2i top_left) {
    if (!stamp_changes(sim, stamp, top_left)) {
        return false;
    }
    // The world is written whole, as a load writes it: the one way cells come in from outside.
    World world = capture_world(sim, gen);
    const Rules rules = sim.get_rules();
    for_each_placed(world.size, stamp, top_left, [&](std::size_t index, const Particle& cell) {
        // Replaces whatever the world holds there, air or not.
        world.cells[index] = landed(cell, rules);
    });
    // The world is moved from here, so it must not be read afterwards.
    restore_world(std::move(world), sim, gen);
    return true;
}

bool place_stamp_as_step(ParticleSimulation& sim, History& history, const Stamp& stamp,
                         sf::Vector2i top_left) {
    // Tested here as well as in place_stamp, because the record has to come before the change and
    // a placement that changes nothing must leave no step.
    if (!stamp_changes(sim, stamp, top_left)) {
        return false;
    }
    history.record(sim, gen.get_state());
    return place_stamp(sim, stamp, top_left);
}

Stamp cut_stamp(ParticleSimulation& sim, History& history, sf::Vector2i a, sf::Vector2i b) {
    Stamp stamp = copy_stamp(sim, a, b);
    if (!stamp.empty()) {
        EditCells cells;
        // The rectangle is clipped to the grid just as copy_stamp clips it, so the cells erased
        // are the cells copied.
        cells.mark(sim, Edit::paint(MaterialID::Air, false).over(Edit::Cells::Rectangle, a, b));
        // The result is not used: the caller gets the stamp whether or not erasing it changed the
        // world.
        cells.make_as_step(sim, history);
    }
    return stamp;
}

// Stricter than placing, which clips. A stamp 3 wide fits at x 7 in a world 10 wide, since 7 + 3
// is 10, but not at x 8.
bool stamp_fits(sf::Vector2i world_size, const Stamp& stamp, sf::Vector2i top_left) {
    return top_left.x >= 0 && top_left.y >= 0 && top_left.x + stamp.size.x <= world_size.x &&
           top_left.y + stamp.size.y <= world_size.y;
}

World stamp_world(const Stamp& stamp, Rules rules) {
    World world;
    world.size = stamp.size;
    world.cells = stamp.cells;
    world.step_count = 0;
    world.random_state = gen.get_state();
    world.rules = rules;
    // Sized like the cells, so that the air and the grid of this world agree.
    world.air = AirField(stamp.size);
    return world;
}

Stamp stamp_of_world(const World& world) {
    Stamp stamp;
    stamp.size = world.size;
    stamp.cells.reserve(world.cells.size());
    for (const Particle& particle : world.cells) {
        // Cells keep their row order, and going through kept gives the same unmarked particles as
        // a stamp copied from the grid.
        stamp.cells.push_back(kept(particle));
    }
    return stamp;
}
