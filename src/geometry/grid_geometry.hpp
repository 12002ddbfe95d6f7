#pragma once

#include "platform/values.hpp"
#include "tunables/tunables.hpp"

#include <optional>

// The part of the picture that a world fills, from the picture's top-left corner.
constexpr int world_area_width = tunables.world_area_width;
constexpr int world_area_height = tunables.world_area_height;
// The size of a new world when none is asked for.
inline const sf::Vector2i default_world_size{tunables.default_columns, tunables.default_rows};

// A block of cells, first and last column and row both inclusive, already clipped to the grid.
struct CellBlock {
    sf::Vector2i min;
    sf::Vector2i max;

    bool empty() const { return min.x > max.x || min.y > max.y; }
};

// Where a world's cells lie in the picture. Every world is drawn on one whole-unit pitch, the
// largest that fits the world area in both directions; a cell is a square one unit narrower than
// the pitch, with a gap of one unit to its right and below it, until the pitch is too small to
// spare that unit. The one place that converts between picture positions and cells: the brush,
// its outline, the cell query, the drawing, tests and benchmarks all ask it.
class GridGeometry {
public:
    explicit GridGeometry(sf::Vector2i size);

    sf::Vector2i size() const { return grid_size; }
    int pitch() const { return cell_pitch; }
    // Side of a cell's square, and the empty units that follow it.
    int cell_px() const { return cell_side; }
    int gap() const { return cell_pitch - cell_side; }
    // The picture units the whole grid covers, cells and gaps.
    sf::Vector2i extent() const { return grid_size * cell_pitch; }

    // The cell a picture position lies on, whether or not the grid has it. The division truncates
    // toward zero, as it always has: a gap belongs to the cell to its left or above it, and
    // positions less than one pitch left of or above the grid still give column or row 0.
    sf::Vector2i cell_at(sf::Vector2i position) const { return position / cell_pitch; }
    // The cell under a position when the grid has one there.
    std::optional<sf::Vector2i> cell_under(sf::Vector2i position) const;
    bool contains(sf::Vector2i cell) const;

    // The square a cell is drawn as.
    sf::IntRect square(sf::Vector2i cell) const;

    // The cell at the centre of the brush's square, or nothing for a position off the grid's
    // drawing. The far edges compare strictly: a position exactly on the line after the last
    // column or row still reaches the part of its square that lies back inside the grid.
    std::optional<sf::Vector2i> brush_centre(sf::Vector2i position) const;
    // The cells the brush covers, clipped to the grid: the square of 2 * (brush_size / 2) + 1
    // cells around brush_centre. Nothing for a position off the drawing; an empty block where the
    // square misses the grid altogether. No sum overflows for any brush size.
    std::optional<CellBlock> brush_block(int brush_size, sf::Vector2i position) const;
    // The same square around a given centre cell, which lies at most one cell outside the grid.
    CellBlock block_around(sf::Vector2i centre, int brush_size) const;
    // A block's rectangle in the picture: from the first square's left and top edges to the last
    // square's right and bottom edges, without the gap that follows them.
    sf::IntRect block_rect(const CellBlock& block) const;

private:
    sf::Vector2i grid_size;
    int cell_pitch;
    int cell_side;
};
