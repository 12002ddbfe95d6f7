#pragma once

#include "geometry/grid_geometry.hpp"
#include "platform/values.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// A set of a grid's cells: what a tool is about to change. One flag per cell and the block that
// holds every marked cell, so that clearing and walking it cost only that block. Marks off the
// grid are dropped. Kept from use to use: once sized for a grid, marking and clearing allocate
// nothing.
class CellMask {
public:
    // Empties the mask and fits it to a grid of `size` cells (allocating only for a larger grid).
    void reset(sf::Vector2i size) {
        if (size != grid) {
            grid = size;
            marks.assign(static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y), 0);
            box = {{0, 0}, {-1, -1}};
            marked = 0;
            return;
        }
        clear();
    }
    // Unmarks every cell.
    void clear() {
        for (int y = box.min.y; y <= box.max.y; ++y) {
            std::uint8_t* row = marks.data() + static_cast<std::ptrdiff_t>(y) * grid.x;
            std::fill(row + box.min.x, row + box.max.x + 1, std::uint8_t{0});
        }
        box = {{0, 0}, {-1, -1}};
        marked = 0;
    }

    void mark(sf::Vector2i cell) {
        if (cell.x < 0 || cell.y < 0 || cell.x >= grid.x || cell.y >= grid.y) {
            return;
        }
        std::uint8_t& flag = marks[index(cell)];
        if (flag != 0) {
            return;
        }
        flag = 1;
        if (marked == 0) {
            box = {cell, cell};
        } else {
            box.min = {std::min(box.min.x, cell.x), std::min(box.min.y, cell.y)};
            box.max = {std::max(box.max.x, cell.x), std::max(box.max.y, cell.y)};
        }
        ++marked;
    }
    // Marks a whole row of cells from x0 to x1 (inclusive, x0 <= x1, already on the grid).
    void mark_span(int y, int x0, int x1) {
        for (int x = x0; x <= x1; ++x) {
            mark({x, y});
        }
    }
    bool has(sf::Vector2i cell) const {
        return cell.x >= 0 && cell.y >= 0 && cell.x < grid.x && cell.y < grid.y &&
               marks[index(cell)] != 0;
    }

    sf::Vector2i size() const { return grid; }
    std::size_t count() const { return marked; }
    bool empty() const { return marked == 0; }
    // The smallest block that holds every marked cell; empty for an empty mask.
    const CellBlock& bounds() const { return box; }

    // Visits every marked cell, columns outer and rows inner, as the brush has always painted:
    // the order in which painted cells draw their colours.
    template <class Visit>
    void for_each(Visit visit) const {
        for (int x = box.min.x; x <= box.max.x; ++x) {
            for (int y = box.min.y; y <= box.max.y; ++y) {
                if (marks[index({x, y})] != 0) {
                    visit(sf::Vector2i{x, y});
                }
            }
        }
    }

private:
    std::size_t index(sf::Vector2i cell) const {
        return static_cast<std::size_t>(cell.y) * static_cast<std::size_t>(grid.x) +
               static_cast<std::size_t>(cell.x);
    }

    sf::Vector2i grid{0, 0};
    std::vector<std::uint8_t> marks;
    CellBlock box{{0, 0}, {-1, -1}};
    std::size_t marked = 0;
};
