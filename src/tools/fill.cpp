/*
 * Finds the connected cells of one material by growing whole runs of a row instead of single
 * cells, then lets the edit reject the region. Each span taken from the stack is searched for
 * joining runs, and each run found is marked and pushed for the rows above and below it. The mask
 * doubles as the record of visited cells, so it has to start out empty.
 */
#include "tools/fill.hpp"

void RegionFill::mark_region(const ParticleSimulation& sim, sf::Vector2i start, CellMask& mask) {
    const sf::Vector2i size = sim.get_size();
    // Reset before the bounds check, so that a start off the grid leaves an empty mask and not the
    // cells of an earlier fill.
    mask.reset(size);
    if (start.x < 0 || start.y < 0 || start.x >= size.x || start.y >= size.y) {
        return;
    }
    const std::vector<Particle>& cells = sim.get_cells();
    const auto at = [&](int x, int y) {
        return cells[static_cast<std::size_t>(y) * static_cast<std::size_t>(size.x) +
                     static_cast<std::size_t>(x)]
            .material;
    };
    const MaterialID region = at(start.x, start.y);
    // A cell joins when it holds the region's material and is not marked yet.
    const auto joins = [&](int x, int y) { return at(x, y) == region && !mask.has({x, y}); };

    stack.clear();
    stack.push_back({start.x, start.x, start.y});
    while (!stack.empty()) {
        const Seed seed = stack.back();
        stack.pop_back();
        // Every run of joining cells that touches [x0, x1] on row y, widened to its full length.
        int x = seed.x0;
        while (x <= seed.x1) {
            if (!joins(x, seed.y)) {
                ++x;
                continue;
            }
            int left = x;
            while (left > 0 && joins(left - 1, seed.y)) {
                --left;
            }
            int right = x;
            while (right + 1 < size.x && joins(right + 1, seed.y)) {
                ++right;
            }
            // Marking is what ends the loop: the rows pushed here will push this row again, and
            // joins then turns its cells away.
            mask.mark_span(seed.y, left, right);
            if (seed.y > 0) {
                stack.push_back({left, right, seed.y - 1});
            }
            if (seed.y + 1 < size.y) {
                stack.push_back({left, right, seed.y + 1});
            }
            // The run may reach past the seed. With a seed from 2 to 4 and a run from 1 to 6, x
            // becomes 7 and the row is done.
            x = right + 1;
        }
    }
}

void mark_fill(RegionFill& fill, const ParticleSimulation& sim, sf::Vector2i cell, const Edit& edit,
               CellMask& mask) {
    fill.mark_region(sim, cell, mask);
    // A start on the grid marks at least itself, so an empty mask means the cell is off the grid,
    // and returning here keeps the lookup below in bounds.
    if (mask.empty() || edit.tool != Edit::Tool::Paint || edit.replace ||
        edit.material == MaterialID::Air) {
        return;
    }
    const sf::Vector2i size = sim.get_size();
    const MaterialID region =
        sim.get_cells()[static_cast<std::size_t>(cell.y) * static_cast<std::size_t>(size.x) +
                        static_cast<std::size_t>(cell.x)]
            .material;
    if (region != MaterialID::Air) {
        mask.clear();
    }
}
