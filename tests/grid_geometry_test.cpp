/*
 * Checks the arithmetic between cell coordinates and picture positions. A grid's size fixes its
 * pitch, and from that follow the square, the gap and the extent; one shared table drives the
 * tests of pitch, mapping and edges. Further tests turn a brush size and position into a block of
 * cells, and a block into the rectangle spanning it.
 */
#include "geometry/grid_geometry.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <vector>

namespace {

using V = sf::Vector2i;

// In every row cell_px + gap equals pitch; the gap is 1 from pitch 3 upwards and 0 at pitches 1
// and 2, where cells touch.
struct SizeCase {
    V size;
    int pitch;
    int cell_px;
    int gap;
};

// The limits, the default, a world for every pitch from 1 to 9 and lopsided ones whose pitch the
// other direction decides.
const std::vector<SizeCase> size_cases = {
    {{1, 1}, 288, 287, 1}, {{576, 1}, 1, 1, 0},   {{1, 288}, 1, 1, 0},   {{576, 288}, 1, 1, 0},
    {{64, 32}, 9, 8, 1},   {{288, 144}, 2, 2, 0}, {{192, 96}, 3, 2, 1},  {{144, 72}, 4, 3, 1},
    {{115, 57}, 5, 4, 1},  {{96, 48}, 6, 5, 1},   {{82, 41}, 7, 6, 1},   {{72, 36}, 8, 7, 1},
    {{65, 32}, 8, 7, 1},   {{64, 33}, 8, 7, 1},   {{100, 10}, 5, 4, 1},  {{10, 100}, 2, 2, 0},
    {{289, 1}, 1, 1, 0},   {{193, 96}, 2, 2, 0},  {{575, 287}, 1, 1, 0},
};

// The tighter direction decides: 100 by 10 gives min(576 / 100, 288 / 10) = min(5, 28) = 5 in
// whole-number division.
TEST(GridGeometry, PitchIsTheLargestThatFitsTheWorldArea) {
    for (const SizeCase& c : size_cases) {
        SCOPED_TRACE(testing::Message() << c.size.x << "x" << c.size.y);
        const GridGeometry geometry(c.size);
        EXPECT_EQ(geometry.pitch(), c.pitch);
        EXPECT_EQ(geometry.cell_px(), c.cell_px);
        EXPECT_EQ(geometry.gap(), c.gap);
        EXPECT_EQ(geometry.extent(), c.size * c.pitch);
        // It fits, and one unit more would not.
        EXPECT_LE(geometry.extent().x, world_area_width);
        EXPECT_LE(geometry.extent().y, world_area_height);
        EXPECT_TRUE(c.size.x * (c.pitch + 1) > world_area_width ||
                    c.size.y * (c.pitch + 1) > world_area_height);
    }
}

TEST(GridGeometry, WorldsBeyondTheAreaGetTheSmallestPitch) {
    for (const V size : {V(1024, 512), V(577, 1), V(1, 289), V(0, 0), V(-3, 5)}) {
        EXPECT_EQ(GridGeometry(size).pitch(), 1) << size.x << "x" << size.y;
    }
}

// Every position of a cell's pitch, its square and the gap after it, maps back to that cell;
// checked along the whole first row and column and the last ones, for every size in the table.
TEST(GridGeometry, SquaresTileThePitchAndMapBackToTheirCells) {
    for (const SizeCase& c : size_cases) {
        SCOPED_TRACE(testing::Message() << c.size.x << "x" << c.size.y);
        const GridGeometry geometry(c.size);
        const V last(c.size.x - 1, c.size.y - 1);
        std::vector<V> cells;
        for (int x = 0; x < c.size.x; ++x) {
            cells.push_back({x, 0});
            cells.push_back({x, last.y});
        }
        for (int y = 0; y < c.size.y; ++y) {
            cells.push_back({0, y});
            cells.push_back({last.x, y});
        }
        for (const V cell : cells) {
            const sf::IntRect square = geometry.square(cell);
            ASSERT_EQ(square,
                      sf::IntRect(cell.x * c.pitch, cell.y * c.pitch, c.cell_px, c.cell_px));
            // At pitch 9, offsets 0 to 7 lie in the square and 8 in the gap; both axes move
            // together.
            for (int d = 0; d < c.pitch; ++d) {
                const V along(square.left + d, square.top + d);
                ASSERT_EQ(geometry.cell_at(along), cell) << "offset " << d;
                ASSERT_EQ(geometry.cell_under(along), std::optional<V>(cell)) << "offset " << d;
            }
        }
        EXPECT_EQ(geometry.cell_under(geometry.extent() - V(1, 1)), std::optional<V>(last));
        // The extent includes the last cell's gap but is itself outside: for 64 by 32, x = 575 is
        // column 63 and x = 576 is none.
        EXPECT_EQ(geometry.cell_under({geometry.extent().x, 0}), std::nullopt);
        EXPECT_EQ(geometry.cell_under({0, geometry.extent().y}), std::nullopt);
    }
}

// Matches division that truncates towards zero: at pitch 9, -8 / 9 is 0 but -9 / 9 is -1. At pitch
// 1 the nearer position is 0 itself.
TEST(GridGeometry, PositionsLessThanAPitchBeforeTheGridStillLandOnTheFirstCell) {
    for (const SizeCase& c : size_cases) {
        SCOPED_TRACE(testing::Message() << c.size.x << "x" << c.size.y);
        const GridGeometry geometry(c.size);
        const int p = c.pitch;
        EXPECT_EQ(geometry.cell_under({-(p - 1), 0}), std::optional<V>(V(0, 0)));
        EXPECT_EQ(geometry.cell_under({0, -(p - 1)}), std::optional<V>(V(0, 0)));
        EXPECT_EQ(geometry.cell_under({-p, 0}), std::nullopt);
        EXPECT_EQ(geometry.cell_under({0, -p}), std::nullopt);
    }
}

struct BlockCase {
    const char* name;
    V size;
    int brush_size;
    V position;
    // Both corners are inclusive. No value means the position is refused; a block whose min passes
    // its max is a valid answer that covers no cell.
    std::optional<CellBlock> block;
};

// Half the size, rounded down, reaches out on each side: position 100 at pitch 9 is cell 11, so
// sizes 4 and 5 both give 9 to 13. Positions up to and including the extent count, so 576 is
// column 64 and size 5 keeps only 62 and 63. Even -1 is refused, though cell_under takes it to
// cell 0 at that pitch.
TEST(GridGeometry, BrushBlockIsTheClippedSquareAroundTheCellUnderThePosition) {
    // Min is clipped only at 0 and max only at the last cell, so size 1 at column 576 ends with
    // min 576 and max 575. At the INT_MAX and INT_MIN sizes, 300 plus or minus half the size still
    // fits an int.
    const std::vector<BlockCase> cases = {
        {"default, in the open", {64, 32}, 5, {100, 100}, CellBlock{{9, 9}, {13, 13}}},
        {"default, size 4 as size 5", {64, 32}, 4, {100, 100}, CellBlock{{9, 9}, {13, 13}}},
        {"default, on the right line", {64, 32}, 5, {576, 100}, CellBlock{{62, 9}, {63, 13}}},
        {"default, past the right line", {64, 32}, 5, {577, 100}, std::nullopt},
        {"default, left of the grid", {64, 32}, 5, {-1, 100}, std::nullopt},
        {"pitch 1, in the open", {576, 288}, 5, {100, 100}, CellBlock{{98, 98}, {102, 102}}},
        {"pitch 1, corner", {576, 288}, 50, {0, 0}, CellBlock{{0, 0}, {25, 25}}},
        {"pitch 1, on the bottom line", {576, 288}, 3, {10, 288}, CellBlock{{9, 287}, {11, 287}}},
        {"pitch 1, size 1 on the right line",
         {576, 288},
         1,
         {576, 5},
         CellBlock{{576, 5}, {575, 5}}},
        {"pitch 1, past the bottom line", {576, 288}, 3, {10, 289}, std::nullopt},
        {"pitch 2, a gapless pair", {288, 144}, 1, {11, 11}, CellBlock{{5, 5}, {5, 5}}},
        {"pitch 3, gap pixel", {192, 96}, 1, {5, 5}, CellBlock{{1, 1}, {1, 1}}},
        {"one cell, anywhere on it", {1, 1}, 50, {287, 287}, CellBlock{{0, 0}, {0, 0}}},
        {"one cell, on its far line", {1, 1}, 3, {288, 288}, CellBlock{{0, 0}, {0, 0}}},
        {"largest size covers the grid",
         {576, 288},
         INT_MAX,
         {300, 200},
         CellBlock{{0, 0}, {575, 287}}},
        {"smallest size covers nothing",
         {576, 288},
         INT_MIN,
         {300, 200},
         CellBlock{{300 + INT_MAX / 2 + 1, 200 + INT_MAX / 2 + 1},
                   {300 - INT_MAX / 2 - 1, 200 - INT_MAX / 2 - 1}}},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<CellBlock> block =
            GridGeometry(c.size).brush_block(c.brush_size, c.position);
        // Must stop the test on a mismatch, since the expected block is dereferenced below
        // whenever the actual one exists.
        ASSERT_EQ(block.has_value(), c.block.has_value());
        if (block) {
            EXPECT_EQ(block->min, c.block->min);
            EXPECT_EQ(block->max, c.block->max);
            EXPECT_EQ(block->empty(),
                      c.block->min.x > c.block->max.x || c.block->min.y > c.block->max.y);
        }
    }
}

// A side is the cell count times the pitch, less one gap: 9 to 13 is 5 * 9 - 1 = 44, starting at 9
// * 9 = 81. Pitch 2 has no gap, so three cells give the full 6.
TEST(GridGeometry, BlockRectRunsFromTheFirstSquareToTheLastWithoutTheTrailingGap) {
    EXPECT_EQ(GridGeometry({64, 32}).block_rect({{9, 9}, {13, 13}}), sf::IntRect(81, 81, 44, 44));
    EXPECT_EQ(GridGeometry({64, 32}).block_rect({{61, 0}, {63, 3}}), sf::IntRect(549, 0, 26, 35));
    EXPECT_EQ(GridGeometry({192, 96}).block_rect({{1, 1}, {1, 1}}), sf::IntRect(3, 3, 2, 2));
    EXPECT_EQ(GridGeometry({288, 144}).block_rect({{0, 0}, {2, 2}}), sf::IntRect(0, 0, 6, 6));
    EXPECT_EQ(GridGeometry({576, 288}).block_rect({{5, 7}, {5, 7}}), sf::IntRect(5, 7, 1, 1));
    EXPECT_EQ(GridGeometry({1, 1}).block_rect({{0, 0}, {0, 0}}), sf::IntRect(0, 0, 287, 287));
}

}  // namespace
