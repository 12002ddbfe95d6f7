#pragma once

#include "geometry/cell_mask.hpp"
#include "platform/values.hpp"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

// The cells the tools cover: the brush's two shapes, a line of the brush and a rectangle, marked
// into a CellMask (which drops what lies off the grid).

enum class BrushShape : std::uint8_t {
    // Every cell of the square of 2 * (size / 2) + 1 cells around the centre.
    Square,
    // The cells of that square whose centres lie within size / 2 + 0.5 cells of the centre's.
    Round,
};

// "square", "round".
const char* brush_shape_name(BrushShape shape);
std::optional<BrushShape> brush_shape_from_name(const std::string& name);

// Whether the brush of `size` covers the cell `offset` away from its centre.
bool brush_covers(BrushShape shape, int size, sf::Vector2i offset);

// The brush around `centre` (which may lie off the grid).
void mark_brush(CellMask& mask, BrushShape shape, int size, sf::Vector2i centre);

// The cells of the straight line from `from` to `to`, both included, in order from `from`:
// Bresenham's, 8-connected, each cell once. `visit` takes each cell.
template <class Visit>
void for_each_line_cell(sf::Vector2i from, sf::Vector2i to, Visit visit) {
    const int dx = std::abs(to.x - from.x);
    const int dy = -std::abs(to.y - from.y);
    const int sx = from.x < to.x ? 1 : -1;
    const int sy = from.y < to.y ? 1 : -1;
    int error = dx + dy;
    sf::Vector2i cell = from;
    for (;;) {
        visit(cell);
        if (cell == to) {
            return;
        }
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            cell.x += sx;
        }
        if (twice <= dx) {
            error += dx;
            cell.y += sy;
        }
    }
}

// The brush stamped at every cell of the line from `from` to `to`: a stroke's segment, or the
// line tool's line.
void mark_line(CellMask& mask, BrushShape shape, int size, sf::Vector2i from, sf::Vector2i to);

// The filled rectangle with corners `a` and `b` (both included, in any order), clipped to the grid.
void mark_rectangle(CellMask& mask, sf::Vector2i a, sf::Vector2i b);
