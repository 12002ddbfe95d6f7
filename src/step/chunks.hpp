#pragma once

#include <algorithm>
#include <cstddef>

// The natural step's square chunks: the world cut into chunks of `size` by `size` cells (those on
// the right and bottom edges cut short), stepped in four passes of a checkerboard, pass by pass
// the chunks whose column and row are even and even, odd and even, even and odd, odd and odd.
// Two chunks of one pass lie a whole chunk apart, and no visit of a chunk reads or writes a cell
// more than `reach`, half a chunk, beyond it (no particle travels farther in a step): the chunks
// of one pass never touch the same cells, and may be stepped in any order, or at once.

namespace step {

// A rectangle of cells: x0 <= x < x1, y0 <= y < y1; empty when x0 >= x1 or y0 >= y1.
struct CellBox {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;

    bool empty() const { return x0 >= x1 || y0 >= y1; }
    bool meets(const CellBox& other) const {
        return !empty() && !other.empty() && x0 < other.x1 && other.x0 < x1 && y0 < other.y1 &&
               other.y0 < y1;
    }
    // Grown by `by` cells on every side.
    CellBox grown(int by) const { return {x0 - by, y0 - by, x1 + by, y1 + by}; }
    // Grown to hold the cell (x, y).
    void add(int x, int y) {
        if (empty()) {
            *this = {x, y, x + 1, y + 1};
            return;
        }
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x + 1);
        y1 = std::max(y1, y + 1);
    }
};

struct ChunkGrid {
    static constexpr int size = 64;
    static constexpr int reach = size / 2;
    static constexpr int passes = 4;

    int width = 0;
    int height = 0;
    int columns = 0;
    int rows = 0;

    ChunkGrid() = default;
    ChunkGrid(int width, int height)
        : width(width),
          height(height),
          columns((width + size - 1) / size),
          rows((height + size - 1) / size) {}

    std::size_t count() const {
        return static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    }
    int column_of(std::size_t chunk) const { return static_cast<int>(chunk) % columns; }
    int row_of(std::size_t chunk) const { return static_cast<int>(chunk) / columns; }
    // The pass, 0 to 3, that steps the chunk.
    int pass_of(std::size_t chunk) const { return column_of(chunk) % 2 + 2 * (row_of(chunk) % 2); }
    // The chunk's cells.
    CellBox cells_of(std::size_t chunk) const {
        const int x0 = column_of(chunk) * size;
        const int y0 = row_of(chunk) * size;
        return {x0, y0, std::min(x0 + size, width), std::min(y0 + size, height)};
    }
};

}  // namespace step
