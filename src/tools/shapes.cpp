/*
 * Marks brushes, lines and rectangles into a mask, limiting the loops to the grid before walking
 * them. A line stamps the brush at each of its cells, and the brush asks for each offset whether
 * its shape covers it. Marks are added to what the mask already holds, so stamps may overlap, and
 * clearing is left to the caller.
 */
#include "tools/shapes.hpp"

#include <algorithm>

const char* brush_shape_name(BrushShape shape) {
    return shape == BrushShape::Round ? "round" : "square";
}

std::optional<BrushShape> brush_shape_from_name(const std::string& name) {
    if (name == "square") {
        return BrushShape::Square;
    }
    if (name == "round") {
        return BrushShape::Round;
    }
    // The match is exact, case included, so "Round" gives no shape.
    return std::nullopt;
}

bool brush_covers(BrushShape shape, int size, sf::Vector2i offset) {
    // Whole-number division gives an even size the extent of the next odd one: 4 and 5 both have
    // half 2 and span 5 cells. Sizes 0 and 1 cover the centre alone.
    const int half = size / 2;
    if (half < 0 || std::abs(offset.x) > half || std::abs(offset.y) > half) {
        return false;
    }
    if (shape == BrushShape::Square) {
        return true;
    }
    // Within half + 1/2 of the centre, in whole numbers: 4 (x^2 + y^2) <= (2 half + 1)^2.
    const long long reach = 2LL * half + 1;
    const long long x = offset.x;
    const long long y = offset.y;
    // With size 5, reach is 5: offset (2, 1) gives 20 <= 25 and is covered, while the corner (2,
    // 2) gives 32 and is not.
    return 4 * (x * x + y * y) <= reach * reach;
}

void mark_brush(CellMask& mask, BrushShape shape, int size, sf::Vector2i centre) {
    const int half = size / 2;
    const sf::Vector2i grid = mask.size();
    // Only the part of the square on the grid is walked.
    const int x0 = std::max(centre.x - half, 0);
    const int x1 = std::min(centre.x + half, grid.x - 1);
    const int y0 = std::max(centre.y - half, 0);
    const int y1 = std::min(centre.y + half, grid.y - 1);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            if (brush_covers(shape, size, {x - centre.x, y - centre.y})) {
                mask.mark({x, y});
            }
        }
    }
}

void mark_line(CellMask& mask, BrushShape shape, int size, sf::Vector2i from, sf::Vector2i to) {
    for_each_line_cell(from, to, [&](sf::Vector2i cell) { mark_brush(mask, shape, size, cell); });
}

void mark_rectangle(CellMask& mask, sf::Vector2i a, sf::Vector2i b) {
    const sf::Vector2i grid = mask.size();
    const int x0 = std::max(std::min(a.x, b.x), 0);
    const int x1 = std::min(std::max(a.x, b.x), grid.x - 1);
    const int y0 = std::max(std::min(a.y, b.y), 0);
    const int y1 = std::min(std::max(a.y, b.y), grid.y - 1);
    for (int y = y0; y <= y1; ++y) {
        // A rectangle wholly beside the grid clips to a reversed span, as corners at x -5 and -2
        // give 0 to -2, and must not be marked.
        if (x0 <= x1) {
            mask.mark_span(y, x0, x1);
        }
    }
}
