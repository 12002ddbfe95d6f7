#include "sand/particle_simulation.hpp"
#include "support/catalogue.hpp"
#include "support/probe.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <utility>
#include <vector>

namespace {

using P = ParticleSimulationProbe;
using M = MaterialID;
using V = sf::Vector2i;
using Cells = std::set<std::pair<int, int>>;

class Brush : public CatalogueTest {
protected:
    ParticleSimulation sim{{64, 32}};

    Cells cells_of(M material) {
        Cells found;
        const V size = P::size(sim);
        for (int y = 0; y < size.y; ++y) {
            for (int x = 0; x < size.x; ++x) {
                if (P::cell(sim, x, y).material == material) {
                    found.insert({x, y});
                }
            }
        }
        return found;
    }
};

Cells square(int x0, int x1, int y0, int y1) {
    Cells cells;
    for (int x = x0; x <= x1; ++x) {
        for (int y = y0; y <= y1; ++y) {
            cells.insert({x, y});
        }
    }
    return cells;
}

TEST_F(Brush, PaintsTheSquareAroundTheCellUnderThePosition) {
    struct Case {
        int brush_size;
        V position;
        Cells expected;
        V world = {64, 32};
    };
    const Case cases[] = {
        {1, {0, 0}, square(0, 0, 0, 0)},
        {5, {100, 100}, square(9, 13, 9, 13)},
        {4, {100, 100}, square(9, 13, 9, 13)},  // an even size paints the odd size above it
        {2, {100, 100}, square(10, 12, 10, 12)},
        {5, {0, 0}, square(0, 2, 0, 2)},
        {5, {576, 100}, square(62, 63, 9, 13)},  // the far edge itself still paints
        {5, {100, 288}, square(9, 13, 30, 31)},
        {5, {8, 8}, square(0, 2, 0, 2)},  // a gap pixel belongs to the cell on its left
        {5, {9, 9}, square(0, 3, 0, 3)},
        {5, {577, 100}, {}},
        {5, {100, 289}, {}},
        {5, {-1, 100}, {}},
        {5, {100, -1}, {}},
        {50, {288, 144}, square(7, 57, 0, 31)},
        // Smaller pitches: 1 for the largest world, 2 and 3 for the next ones.
        {5, {100, 100}, square(98, 102, 98, 102), {576, 288}},
        {5, {576, 100}, square(574, 575, 98, 102), {576, 288}},
        {1, {575, 287}, square(575, 575, 287, 287), {576, 288}},
        {5, {577, 100}, {}, {576, 288}},
        {5, {100, 289}, {}, {576, 288}},
        {3, {11, 11}, square(4, 6, 4, 6), {288, 144}},
        {1, {10, 10}, square(5, 5, 5, 5), {288, 144}},
        {1, {5, 5}, square(1, 1, 1, 1), {192, 96}},  // a gap pixel at pitch 3
        {1, {6, 6}, square(2, 2, 2, 2), {192, 96}},
        {1, {287, 287}, square(0, 0, 0, 0), {1, 1}},
        {50, {288, 0}, square(0, 0, 0, 0), {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "world " << c.world.x << "x" << c.world.y << ", size " << c.brush_size
                     << " at " << c.position.x << "," << c.position.y);
        sim = ParticleSimulation(c.world);
        sim.brush(c.brush_size, c.position, M::Rock);
        EXPECT_EQ(cells_of(M::Rock), c.expected);
        EXPECT_EQ(sim.get_particle_count(), c.expected.size());
    }
}

TEST_F(Brush, WritesFreshParticlesWithColoursDrawnColumnByColumn) {
    P::cell(sim, 10, 11).temp = -40.0f;  // air at any temperature is filled at 20
    P::cell(sim, 11, 11).moved = true;
    gen.seed(31);
    sim.brush(3, {100, 100}, M::Sand);
    gen.seed(31);
    for (int x = 10; x <= 12; ++x) {
        for (int y = 10; y <= 12; ++y) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            const Particle& p = P::cell(sim, x, y);
            EXPECT_EQ(p.material, M::Sand);
            EXPECT_EQ(p.temp, 20.0f);
            EXPECT_EQ(p.color, random_color(M::Sand));
            EXPECT_EQ(p.moved, x == 11 && y == 11);  // the brush leaves the flag alone
        }
    }
}

TEST_F(Brush, AMaterialFillsOnlyAirCells) {
    place(sim, 11, 11, M::Water, 3.5f);
    P::cell(sim, 11, 11).color = sf::Color(9, 8, 7);
    place(sim, 9, 9, M::Rock, 400.0f);
    sim.brush(5, {100, 100}, M::Sand);
    EXPECT_EQ(cells_of(M::Sand).size(), 23u);
    EXPECT_EQ(P::cell(sim, 11, 11).material, M::Water);
    EXPECT_EQ(P::cell(sim, 11, 11).temp, 3.5f);
    EXPECT_EQ(P::cell(sim, 11, 11).color, sf::Color(9, 8, 7));
    EXPECT_EQ(P::cell(sim, 9, 9).material, M::Rock);
    EXPECT_EQ(P::cell(sim, 9, 9).temp, 400.0f);
    EXPECT_EQ(sim.get_particle_count(), 25u);

    // Painting the same material again changes nothing and draws nothing.
    const std::vector<Particle> before = P::cells(sim);
    const Mt19937 gen_before = gen;
    sim.brush(5, {100, 100}, M::Sand);
    EXPECT_EQ(gen, gen_before);
    const std::vector<Particle>& after = P::cells(sim);
    for (std::size_t i = 0; i < before.size(); ++i) {
        ASSERT_EQ(after[i].material, before[i].material);
        ASSERT_EQ(after[i].temp, before[i].temp);
        ASSERT_EQ(after[i].color, before[i].color);
    }
}

TEST_F(Brush, AirErasesEverythingInTheSquareToAirAtTwenty) {
    sim.brush(5, {100, 100}, M::Sand);
    place(sim, 12, 12, M::Lava, 900.0f);  // replaced whatever it holds
    place(sim, 14, 11, M::Rock);          // just outside the 3 x 3 eraser
    P::cell(sim, 10, 10).moved = true;
    ASSERT_EQ(sim.get_particle_count(), 26u);

    sim.brush(3, {100, 100}, M::Air);

    EXPECT_EQ(sim.get_particle_count(), 26u - 9u);
    for (int x = 10; x <= 12; ++x) {
        for (int y = 10; y <= 12; ++y) {
            const Particle& p = P::cell(sim, x, y);
            EXPECT_EQ(p.material, M::Air);
            EXPECT_EQ(p.temp, 20.0f);
            EXPECT_EQ(p.color, sf::Color(0, 0, 0, 255));
        }
    }
    EXPECT_TRUE(P::cell(sim, 10, 10).moved);
    EXPECT_EQ(P::cell(sim, 14, 11).material, M::Rock);

    // Erasing rewrites air cells too: fresh air at 20.
    P::cell(sim, 11, 11).temp = 777.0f;
    sim.brush(1, {100, 100}, M::Air);
    EXPECT_EQ(P::cell(sim, 11, 11).temp, 20.0f);

    // Filled and then erased in the same frame, as with both buttons held: it ends as air.
    sim.brush(5, {300, 200}, M::Water);
    sim.brush(5, {300, 200}, M::Air);
    EXPECT_EQ(sim.get_particle_count(), 26u - 9u);
}

// Lava, ice and molten glass painted at room temperature would change phase in their first step;
// painted at their own temperature they stay themselves and heat or cool what they touch.
TEST_F(Brush, PaintsEachMaterialAtItsPaintTemperature) {
    struct Case {
        M material;
        float temp;
    };
    const Case cases[] = {
        {M::Sand, 20.0f},  {M::Rock, 20.0f},   {M::Water, 20.0f},         {M::Steam, 20.0f},
        {M::Glass, 20.0f}, {M::Lava, 1500.0f}, {M::MoltenGlass, 1800.0f}, {M::Ice, -30.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(materials[c.material].identifier);
        ParticleSimulation fresh({8, 8});
        const sf::IntRect square = fresh.get_geometry().square({3, 3});
        fresh.brush(1, {square.left, square.top}, c.material);
        EXPECT_EQ(P::cell(fresh, 3, 3).material, c.material);
        EXPECT_EQ(P::cell(fresh, 3, 3).temp, c.temp);
        // Alone in air it keeps its heat, so it is still itself, wherever it moved.
        fresh.update();
        std::size_t same = 0;
        for (const Particle& p : fresh.get_cells()) {
            same += p.material == c.material;
        }
        EXPECT_EQ(same, 1u);
    }
}

// Sizes and positions far beyond what the controls produce: the square is cut to the grid, so
// even the largest int finishes at once instead of walking billions of cells off the grid.
// A stroke begins where the brush first writes a cell, so brush_reaches must say yes exactly
// there: on the line just past the last column or row too, and nowhere beyond it.
TEST_F(Brush, ReachesExactlyWhereItWrites) {
    const V positions[] = {{0, 0},     {575, 287}, {576, 100}, {100, 288}, {576, 288},
                           {577, 100}, {100, 289}, {-1, 10},   {10, -1},   {-8, 5}};
    for (const int brush_size : {1, 2, 3, 5}) {
        for (const V position : positions) {
            SCOPED_TRACE(testing::Message()
                         << "size " << brush_size << " at " << position.x << ", " << position.y);
            ParticleSimulation sim({64, 32});
            const bool reaches = sim.brush_reaches(brush_size, position);
            sim.brush(brush_size, position, M::Sand);
            EXPECT_EQ(reaches, sim.get_particle_count() > 0);
        }
    }
}

TEST_F(Brush, AnySizeCoversOnlyThePartOfItsSquareInsideTheGrid) {
    struct Case {
        int brush_size;
        V position;
        Cells expected;
    };
    const Cells whole = square(0, 63, 0, 31);
    const Case cases[] = {
        {INT_MAX, {288, 144}, whole},
        {INT_MAX - 1, {288, 144}, whole},
        {INT_MAX, {0, 0}, whole},
        {INT_MAX, {576, 288}, whole},  // centre just outside, on the far corner
        {1 << 20, {100, 100}, whole},
        {101, {0, 0}, square(0, 50, 0, 31)},
        {0, {100, 100}, square(11, 11, 11, 11)},   // half a size of 0 is 0: the centre alone
        {-1, {100, 100}, square(11, 11, 11, 11)},  // likewise, truncated toward zero
        {-2, {100, 100}, {}},
        {INT_MIN, {288, 144}, {}},
        {INT_MAX, {577, 100}, {}},
        {INT_MAX, {INT_MIN, INT_MIN}, {}},
        {INT_MAX, {INT_MAX, INT_MAX}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "size " << c.brush_size << " at " << c.position.x << "," << c.position.y);
        sim = ParticleSimulation({64, 32});
        gen.seed(5);
        sim.brush(c.brush_size, c.position, M::Rock);
        EXPECT_EQ(cells_of(M::Rock), c.expected);
        // One colour per written cell, column by column from the left, each column from the top.
        const Mt19937 gen_after = gen;
        gen.seed(5);
        for (int x = 0; x < 64; ++x) {
            for (int y = 0; y < 32; ++y) {
                if (c.expected.count({x, y}) != 0) {
                    ASSERT_EQ(P::cell(sim, x, y).color, random_color(M::Rock)) << x << "," << y;
                }
            }
        }
        EXPECT_EQ(gen, gen_after);
    }
}

// The brush as the square is defined: every cell of it visited in order, those off the grid
// skipped. Cutting the loops to the grid must write the same cells with the same colours.
void brush_every_cell_of_the_square(ParticleSimulation& sim, int brush_size, V position,
                                    M material) {
    const GridGeometry& geometry = sim.get_geometry();
    const V size = geometry.size();
    const V far = geometry.extent();
    if (position.x < 0 || position.y < 0 || position.x > far.x || position.y > far.y) {
        return;
    }
    const V grid = position / geometry.pitch();
    const int half = brush_size / 2;
    for (int i = -half; i <= half; ++i) {
        for (int j = -half; j <= half; ++j) {
            const int x = grid.x + i;
            const int y = grid.y + j;
            if (x < 0 || x >= size.x || y < 0 || y >= size.y) {
                continue;
            }
            Particle& cell = P::cell(sim, x, y);
            if (cell.material == M::Air || material == M::Air) {
                cell.temp = 20.0f;
                cell.material = material;
                cell.color = random_color(material);
            }
        }
    }
}

TEST_F(Brush, CutToTheGridItWritesWhatTheWholeSquareWouldInTheSameOrder) {
    const int sizes[] = {1, 2, 3, 7, 20, 49, 50, 51, 130};
    // The default world and pitches 1, 2 and 3, and the one-cell world; positions at the corners,
    // on the far lines and inside.
    for (const V world : {V(64, 32), V(576, 288), V(288, 144), V(192, 96), V(1, 1)}) {
        const V e = GridGeometry(world).extent();
        const std::vector<V> positions = {
            {0, 0},   {4, e.y - 8}, {e.x / 2, 0},       {e.x - 1, e.y - 1},  {e.x, e.y},
            {e.x, 0}, {0, e.y},     {e.x / 6, e.y / 3}, {e.x - 16, e.y / 2}, {17, e.y * 2 / 3}};
        for (const V position : positions) {
            for (const int size : sizes) {
                for (const M material : {M::Water, M::Air}) {
                    SCOPED_TRACE(testing::Message()
                                 << "world " << world.x << "x" << world.y << ", size " << size
                                 << " at " << position.x << "," << position.y << " material "
                                 << static_cast<int>(material));
                    // Some cells already hold a particle, so painting skips them and erasing does
                    // not.
                    ParticleSimulation expected(world);
                    for (ParticleSimulation* grid : {&sim, &expected}) {
                        *grid = ParticleSimulation(world);
                        for (int k = 0; k < world.x; k += 3) {
                            place(*grid, k, (k * 7) % world.y, M::Sand, 55.0f);
                        }
                    }
                    gen.seed(99);
                    sim.brush(size, position, material);
                    const Mt19937 gen_after = gen;
                    gen.seed(99);
                    brush_every_cell_of_the_square(expected, size, position, material);
                    EXPECT_EQ(gen, gen_after);
                    const std::vector<Particle>& got = P::cells(sim);
                    const std::vector<Particle>& want = P::cells(expected);
                    for (std::size_t i = 0; i < got.size(); ++i) {
                        ASSERT_EQ(got[i].material, want[i].material) << "cell " << i;
                        ASSERT_EQ(got[i].temp, want[i].temp) << "cell " << i;
                        ASSERT_EQ(got[i].color, want[i].color) << "cell " << i;
                    }
                }
            }
        }
    }
}

}  // namespace
