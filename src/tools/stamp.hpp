#pragma once

#include "persistence/history.hpp"
#include "platform/values.hpp"
#include "rules/rules.hpp"
#include "sand/particle_simulation.hpp"
#include "sand/particles.hpp"
#include "sand/world.hpp"

#include <cstddef>
#include <vector>

// A stamp: a rectangle of cells copied out of a world, to be turned, mirrored and placed again,
// here or in another world. Its particles keep everything they carry: material, temperature,
// colour, state and velocity.
struct Stamp {
    sf::Vector2i size{0, 0};
    // size.x * size.y cells, row by row.
    std::vector<Particle> cells;

    bool empty() const { return cells.empty(); }
    const Particle& at(int x, int y) const {
        return cells[static_cast<std::size_t>(y) * static_cast<std::size_t>(size.x) +
                     static_cast<std::size_t>(x)];
    }
};

// The cells of the rectangle with corners `a` and `b` (cells, either order, both included),
// clipped to the world; an empty stamp when none of it lies in the world.
Stamp copy_stamp(const ParticleSimulation& sim, sf::Vector2i a, sf::Vector2i b);

// The same cells a quarter turn clockwise: the top row becomes the right column.
Stamp turned(const Stamp& stamp);
// The same cells mirrored left to right.
Stamp mirrored(const Stamp& stamp);

// Placing a stamp with its top-left cell on `top_left`: every cell of the stamp that is not air
// replaces what the world holds there, and the stamp's air leaves the world's cell as it is, so
// that a stamp of a shape lands without a box of air around it. Cells that fall off the grid are
// dropped. In a world under the classic rules the particles come to rest, as every particle there
// is. Returns whether any cell changed.
bool place_stamp(ParticleSimulation& sim, const Stamp& stamp, sf::Vector2i top_left);
// Whether place_stamp would change any cell.
bool stamp_changes(const ParticleSimulation& sim, const Stamp& stamp, sf::Vector2i top_left);
// place_stamp as one step of history, recorded before it, when it changes anything.
bool place_stamp_as_step(ParticleSimulation& sim, History& history, const Stamp& stamp,
                         sf::Vector2i top_left);

// Copies the rectangle, as copy_stamp does, and erases it, as the eraser does: one step of
// history when anything is erased.
Stamp cut_stamp(ParticleSimulation& sim, History& history, sf::Vector2i a, sf::Vector2i b);

// Whether the whole stamp lies in a world of `world_size` with its top-left cell on `top_left`.
bool stamp_fits(sf::Vector2i world_size, const Stamp& stamp, sf::Vector2i top_left);

// A stamp as a world of its own size, to be kept as a scene file: step 0, the rules given, the
// air at rest. And back: a world's cells as a stamp.
World stamp_world(const Stamp& stamp, Rules rules);
Stamp stamp_of_world(const World& world);
