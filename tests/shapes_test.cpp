#include "tools/shapes.hpp"
#include "geometry/cell_mask.hpp"
#include "sand/particle_simulation.hpp"
#include "support/catalogue.hpp"
#include "support/probe.hpp"
#include "tools/fill.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

namespace {

using M = MaterialID;

std::vector<sf::Vector2i> line_cells(sf::Vector2i from, sf::Vector2i to) {
    std::vector<sf::Vector2i> cells;
    for_each_line_cell(from, to, [&](sf::Vector2i cell) { cells.push_back(cell); });
    return cells;
}

// The round brush covers, of the square of 2 * (size / 2) + 1 cells, those whose centres lie
// within size / 2 + 0.5 cells of the centre cell's: checked against the circle in floating point,
// for every size, at a centre far from the edges.
TEST(Shapes, TheRoundBrushIsTheCircleForEverySize) {
    for (int size = 1; size <= 50; ++size) {
        const int half = size / 2;
        const double radius = half + 0.5;
        CellMask mask;
        mask.reset({120, 120});
        mark_brush(mask, BrushShape::Round, size, {60, 60});
        std::size_t inside = 0;
        for (int dy = -half - 1; dy <= half + 1; ++dy) {
            for (int dx = -half - 1; dx <= half + 1; ++dx) {
                const bool in_square = std::abs(dx) <= half && std::abs(dy) <= half;
                const bool in_circle = std::hypot(dx, dy) <= radius;
                EXPECT_EQ(mask.has({60 + dx, 60 + dy}), in_square && in_circle)
                    << "size " << size << " at " << dx << "," << dy;
                inside += in_square && in_circle;
            }
        }
        EXPECT_EQ(mask.count(), inside) << size;
        // The square of the same size, for comparison: every cell of it.
        mask.reset({120, 120});
        mark_brush(mask, BrushShape::Square, size, {60, 60});
        EXPECT_EQ(mask.count(), static_cast<std::size_t>((2 * half + 1) * (2 * half + 1)));
    }
    // The figures the brush's description gives.
    CellMask mask;
    for (const auto& [size, cells] : {std::pair{1, 1u}, {3, 9u}, {4, 21u}, {5, 21u}, {7, 37u}}) {
        mask.reset({64, 32});
        mark_brush(mask, BrushShape::Round, size, {30, 15});
        EXPECT_EQ(mask.count(), cells) << size;
    }
    // Cut by the edges of the world: a brush in the corner covers the quarter on the grid.
    mask.reset({64, 32});
    mark_brush(mask, BrushShape::Round, 5, {0, 0});
    EXPECT_EQ(mask.count(), 8u);
    mask.reset({64, 32});
    mark_brush(mask, BrushShape::Round, 5, {64, 32});
    EXPECT_EQ(mask.count(), 3u);
}

// Lines in every octant, along the axes and the diagonals, and through the corners and edges of
// the world: from the first cell to the last, every step to one of the eight neighbours, no cell
// twice, as many cells as the longer side has, and each cell within half a cell of the true line.
TEST(Shapes, LinesAreEightConnectedWithoutGapsOrRepeats) {
    const sf::Vector2i centre{30, 20};
    const std::vector<sf::Vector2i> ends = {
        {45, 24}, {34, 39}, {26, 39}, {15, 24}, {15, 16}, {26, 1},  {34, 1},  {45, 16},
        {45, 20}, {30, 39}, {15, 20}, {30, 1},  {45, 35}, {15, 35}, {15, 5},  {45, 5},
        {30, 20}, {0, 0},   {63, 0},  {0, 39},  {63, 39}, {63, 20}, {-3, 20}, {70, 45},
    };
    for (const sf::Vector2i end : ends) {
        for (const auto& [from, to] : {std::pair{centre, end}, std::pair{end, centre}}) {
            const std::vector<sf::Vector2i> cells = line_cells(from, to);
            ASSERT_FALSE(cells.empty());
            EXPECT_EQ(cells.front(), from);
            EXPECT_EQ(cells.back(), to);
            const int dx = std::abs(to.x - from.x);
            const int dy = std::abs(to.y - from.y);
            EXPECT_EQ(cells.size(), static_cast<std::size_t>(std::max(dx, dy) + 1))
                << from.x << "," << from.y << " to " << to.x << "," << to.y;
            std::set<std::pair<int, int>> seen;
            for (std::size_t k = 0; k < cells.size(); ++k) {
                EXPECT_TRUE(seen.insert({cells[k].x, cells[k].y}).second);
                if (k > 0) {
                    const sf::Vector2i step = cells[k] - cells[k - 1];
                    EXPECT_LE(std::abs(step.x), 1);
                    EXPECT_LE(std::abs(step.y), 1);
                    EXPECT_NE(step, sf::Vector2i(0, 0));
                }
                // Distance from the cell to the true line, across the line's longer axis.
                const sf::Vector2i d = to - from;
                const double along = dx >= dy ? cells[k].x - from.x : cells[k].y - from.y;
                const double expected = dx >= dy ? from.y + (d.x == 0 ? 0.0 : along * d.y / d.x)
                                                 : from.x + (d.y == 0 ? 0.0 : along * d.x / d.y);
                const double actual = dx >= dy ? cells[k].y : cells[k].x;
                EXPECT_LE(std::abs(actual - expected), 0.5 + 1e-9);
            }
        }
    }
    // A line of the brush off the world's edge keeps the part on the grid, each cell once.
    CellMask mask;
    mask.reset({64, 40});
    mark_line(mask, BrushShape::Square, 1, {-3, 20}, {70, 20});
    EXPECT_EQ(mask.count(), 64u);
    mask.reset({64, 40});
    mark_line(mask, BrushShape::Square, 3, {0, 0}, {63, 39});
    EXPECT_TRUE(mask.has({0, 0}));
    EXPECT_TRUE(mask.has({63, 39}));
}

// A rectangle is the same whichever corner the drag starts from, and the edges clip it.
TEST(Shapes, RectanglesInEveryDirectionAndClipped) {
    const sf::Vector2i a{5, 3};
    const sf::Vector2i b{12, 9};
    CellMask reference;
    reference.reset({64, 32});
    mark_rectangle(reference, a, b);
    EXPECT_EQ(reference.count(), 8u * 7u);
    EXPECT_EQ(reference.bounds().min, a);
    EXPECT_EQ(reference.bounds().max, b);
    for (const auto& [from, to] : {std::pair{b, a},
                                   {sf::Vector2i{5, 9}, sf::Vector2i{12, 3}},
                                   {sf::Vector2i{12, 3}, sf::Vector2i{5, 9}}}) {
        CellMask mask;
        mask.reset({64, 32});
        mark_rectangle(mask, from, to);
        EXPECT_EQ(mask.count(), reference.count());
        EXPECT_EQ(mask.bounds().min, a);
        EXPECT_EQ(mask.bounds().max, b);
    }
    struct Clipped {
        sf::Vector2i from, to;
        std::size_t cells;
    };
    const Clipped cases[] = {
        {{60, 30}, {64, 32}, 4u * 2u},  // past the far corner
        {{-2, -1}, {1, 0}, 2u * 1u},    // past the near corner
        {{0, 0}, {63, 31}, 64u * 32u},  // the whole world
        {{7, 7}, {7, 7}, 1u},           // one cell
        {{64, 5}, {64, 9}, 0u},         // wholly off the grid
    };
    for (const Clipped& c : cases) {
        CellMask mask;
        mask.reset({64, 32});
        mark_rectangle(mask, c.from, c.to);
        EXPECT_EQ(mask.count(), c.cells) << c.from.x << "," << c.from.y;
    }
}

class FillTest : public CatalogueTest {};

// A world drawn from text: '#' rock, '.' air, 'w' water.
ParticleSimulation world_of(const std::vector<const char*>& rows) {
    const sf::Vector2i size{static_cast<int>(std::string(rows[0]).size()),
                            static_cast<int>(rows.size())};
    ParticleSimulation sim(size);
    for (int y = 0; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x) {
            const char c = rows[static_cast<std::size_t>(y)][x];
            ParticleSimulationProbe::cell(sim, x, y).material = c == '#'   ? M::Rock
                                                                : c == 'w' ? M::Water
                                                                           : M::Air;
        }
    }
    return sim;
}

// Regions are 4-connected: cells that share a side. Bounded by walls and by the world's edges; a
// diagonal gap in a wall, the kind a line of the brush steps through, does not leak.
TEST_F(FillTest, RegionsAreBoundedByWallsEdgesAndDiagonals) {
    struct Case {
        const char* what;
        std::vector<const char*> rows;
        sf::Vector2i start;
        std::size_t cells;
    };
    const std::vector<Case> cases = {
        {"inside a box", {"......", ".####.", ".#..#.", ".#..#.", ".####.", "......"}, {2, 2}, 4},
        {"around a box", {"......", ".####.", ".#..#.", ".#..#.", ".####.", "......"}, {0, 0}, 20},
        {"the wall itself",
         {"......", ".####.", ".#..#.", ".#..#.", ".####.", "......"},
         {1, 1},
         12},
        {"a diagonal wall does not leak", {"..#", ".#.", "#.."}, {0, 0}, 3},
        {"past the diagonal", {"..#", ".#.", "#.."}, {2, 2}, 3},
        {"one cell", {"###", "#.#", "###"}, {1, 1}, 1},
        {"a world of one cell", {"."}, {0, 0}, 1},
        {"the edges bound it", {"..#..", "..#..", "..#.."}, {4, 0}, 6},
        {"a snake", {".#...", ".#.#.", ".#.#.", "...#."}, {0, 0}, 14},
        {"water, not air", {"ww.", "w#.", "..."}, {0, 0}, 3},
    };
    RegionFill fill;
    CellMask mask;
    for (const Case& c : cases) {
        const ParticleSimulation sim = world_of(c.rows);
        fill.mark_region(sim, c.start, mask);
        EXPECT_EQ(mask.count(), c.cells) << c.what;
        // Every marked cell holds the start's material.
        const MaterialID region =
            ParticleSimulationProbe::cells(
                sim)[static_cast<std::size_t>(c.start.y * sim.get_size().x + c.start.x)]
                .material;
        mask.for_each([&](sf::Vector2i cell) {
            EXPECT_EQ(ParticleSimulationProbe::cells(
                          sim)[static_cast<std::size_t>(cell.y * sim.get_size().x + cell.x)]
                          .material,
                      region)
                << c.what;
        });
    }
    // The whole largest world, and a cell off it.
    const ParticleSimulation large({576, 288});
    fill.mark_region(large, {300, 100}, mask);
    EXPECT_EQ(mask.count(), 576u * 288u);
    fill.mark_region(large, {576, 0}, mask);
    EXPECT_TRUE(mask.empty());
}

// With replace off a fill paints only a region of air; with it on, the region of whatever the
// cell holds.
TEST_F(FillTest, WithoutReplaceOnlyAirIsFilled) {
    const ParticleSimulation sim = world_of({"ww.", "w#.", "..."});
    RegionFill fill;
    CellMask mask;
    mark_fill(fill, sim, {0, 0}, Edit::paint(M::Sand, false), mask);
    EXPECT_TRUE(mask.empty());
    mark_fill(fill, sim, {0, 0}, Edit::paint(M::Sand, true), mask);
    EXPECT_EQ(mask.count(), 3u);
    mark_fill(fill, sim, {2, 2}, Edit::paint(M::Sand, false), mask);
    EXPECT_EQ(mask.count(), 5u);
    // The eraser empties any region; heat warms any.
    mark_fill(fill, sim, {1, 1}, Edit::paint(M::Air, false), mask);
    EXPECT_EQ(mask.count(), 1u);
    mark_fill(fill, sim, {0, 1}, Edit::heat(10.0f), mask);
    EXPECT_EQ(mask.count(), 3u);
}

}  // namespace
