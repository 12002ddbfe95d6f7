#pragma once

#include "geometry/cell_mask.hpp"
#include "platform/values.hpp"
#include "sand/particle_simulation.hpp"
#include "tools/edit.hpp"

#include <vector>

// The bucket: the connected region of one material around a cell. Regions are 4-connected (cells
// that share a side): a diagonal line, which is how a line of the brush steps, closes a region.
// A scanline fill over an explicit stack of spans, kept from fill to fill: once it has grown for a
// world, a fill allocates nothing.
class RegionFill {
public:
    // Marks into `mask` (reset to the world's size) the cells connected to `start` that hold the
    // material `start` holds. Nothing for a cell off the grid.
    void mark_region(const ParticleSimulation& sim, sf::Vector2i start, CellMask& mask);

private:
    // A row's run of cells still to be looked at from: the row below or above the span found.
    struct Seed {
        int x0;
        int x1;
        int y;
    };
    std::vector<Seed> stack;
};

// What a fill with `edit`'s tool at `cell` covers: the region around it, into `mask`. With a
// material painted into air only, a region of anything but air is not filled (the mask is left
// empty).
void mark_fill(RegionFill& fill, const ParticleSimulation& sim, sf::Vector2i cell, const Edit& edit,
               CellMask& mask);
