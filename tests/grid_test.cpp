/*
 * Checks the simulation's grid through the probe, which reaches its cells and helpers directly:
 * the starting state, the mapping between cell positions and flat indices, neighbour lists, swaps,
 * the count of non-air cells, and the query from a pixel to a cell. Cells lie row by row in one
 * array, so the index is y * columns + x, and most expected numbers follow from that for a 64 by
 * 32 world. The fixture gives each of its tests a fresh world. Tests that need another shape or
 * another catalogue build their own simulation beside it.
 */
#include "sand/particle_simulation.hpp"
#include "support/catalogue.hpp"
#include "support/probe.hpp"

#include <gtest/gtest.h>

#include <optional>

#include <vector>

namespace {

using P = ParticleSimulationProbe;
using V = sf::Vector2i;

class Grid : public CatalogueTest {
protected:
    // Built after the CatalogueTest base, as a member of a derived class is.
    ParticleSimulation sim{{64, 32}};
};

TEST_F(Grid, StartsAsAirAtTwentyWithTheFixedGeometry) {
    const auto& cells = P::cells(sim);
    // 64 columns times 32 rows.
    ASSERT_EQ(cells.size(), 2048u);
    for (const Particle& p : cells) {
        EXPECT_EQ(p.material, MaterialID::Air);
        EXPECT_EQ(p.temp, 20.0f);
        EXPECT_EQ(p.color, sf::Color(0, 0, 0, 255));
        EXPECT_FALSE(p.moved);
    }
    EXPECT_EQ(sim.get_particle_count(), 0u);
    // A square of 8 and a gap of 1 make a pitch of 9, so the world spans 64 * 9 = 576 by 32 * 9 =
    // 288 pixels.
    EXPECT_EQ(P::cell_px(sim), 8);
    EXPECT_EQ(P::gap(sim), 1);
    EXPECT_EQ(P::size(sim), V(64, 32));
}

// The square and gap fields hold the geometry's, up to the 287-unit cell of the smallest worlds.
TEST(GridFields, FollowTheGeometryAtEverySize) {
    for (const V size : {V(1, 1), V(2, 1), V(576, 288), V(288, 144), V(192, 96), V(64, 32)}) {
        const ParticleSimulation sim(size);
        EXPECT_EQ(P::cell_px(sim), sim.get_geometry().cell_px()) << size.x << "x" << size.y;
        EXPECT_EQ(P::gap(sim), sim.get_geometry().gap()) << size.x << "x" << size.y;
    }
    EXPECT_EQ(P::cell_px(ParticleSimulation({1, 1})), 287);
}

TEST_F(Grid, IndexAndCoordinateAreInversesAndAnswerOutsidePositionsInBand) {
    EXPECT_EQ(P::get_index(sim, {0, 0}), 0);
    EXPECT_EQ(P::get_index(sim, {0, 1}), 64);
    EXPECT_EQ(P::get_index(sim, {63, 31}), 2047);
    // Each axis has to be tested on its own, since the bare formula can land on a real cell: (64,
    // 0) would give 64, which is (0, 1), and (-1, 5) would give 319, which is (63, 4).
    for (const V outside : {V(64, 0), V(-1, 5), V(3, 32), V(0, -1)}) {
        EXPECT_EQ(P::get_index(sim, outside), -1) << outside.x << "," << outside.y;
    }
    EXPECT_EQ(P::get_coordinate(sim, 65), V(1, 1));
    EXPECT_EQ(P::get_coordinate(sim, 2047), V(63, 31));
    // 2048 is one past the last index; both ends answer (-1, -1).
    EXPECT_EQ(P::get_coordinate(sim, 2048), V(-1, -1));
    EXPECT_EQ(P::get_coordinate(sim, -1), V(-1, -1));
    // The round trip over every index shows that no two indices share a coordinate.
    for (int index = 0; index < 2048; ++index) {
        ASSERT_EQ(P::get_index(sim, P::get_coordinate(sim, index)), index);
    }
}

TEST_F(Grid, SurroundingsKeepTheFixedOrderAndDropOutsideCells) {
    const auto list = [&](V pos) {
        // Held in a local so that begin and end come from the same list.
        const Neighbors n = P::get_surroundings(sim, pos);
        return std::vector<V>(n.begin(), n.end());
    };
    // The order is row by row from the top, left to right, without the cell itself: a corner keeps
    // three neighbours, an edge five, an inner cell eight.
    EXPECT_EQ(list({0, 0}), (std::vector<V>{{1, 0}, {0, 1}, {1, 1}}));
    EXPECT_EQ(list({63, 31}), (std::vector<V>{{62, 30}, {63, 30}, {62, 31}}));
    EXPECT_EQ(
        list({10, 10}),
        (std::vector<V>{{9, 9}, {10, 9}, {11, 9}, {9, 10}, {11, 10}, {9, 11}, {10, 11}, {11, 11}}));
    EXPECT_EQ(list({5, 0}), (std::vector<V>{{4, 0}, {6, 0}, {4, 1}, {5, 1}, {6, 1}}));
    EXPECT_EQ(list({0, 7}), (std::vector<V>{{0, 6}, {1, 6}, {1, 7}, {0, 8}, {1, 8}}));
}

TEST_F(Grid, SwapExchangesWholeRecordsAndMarksBoth) {
    place(sim, 2, 3, MaterialID::Sand, 55.5f);
    place(sim, 2, 4, MaterialID::Water, -3.0f);
    P::cell(sim, 2, 3).color = sf::Color(1, 2, 3);
    P::cell(sim, 2, 4).color = sf::Color(4, 5, 6);
    P::swap(sim, {2, 3}, {2, 4});
    const Particle& a = P::cell(sim, 2, 3);
    const Particle& b = P::cell(sim, 2, 4);
    EXPECT_EQ(a.material, MaterialID::Water);
    EXPECT_EQ(a.temp, -3.0f);
    EXPECT_EQ(a.color, sf::Color(4, 5, 6));
    EXPECT_EQ(b.material, MaterialID::Sand);
    EXPECT_EQ(b.temp, 55.5f);
    EXPECT_EQ(b.color, sf::Color(1, 2, 3));
    EXPECT_TRUE(a.moved);
    EXPECT_TRUE(b.moved);

    // Swapping a cell with itself leaves its record intact but still marks it as moved.
    P::swap(sim, {7, 7}, {7, 7});
    EXPECT_EQ(P::cell(sim, 7, 7).material, MaterialID::Air);
    EXPECT_EQ(P::cell(sim, 7, 7).temp, 20.0f);
    EXPECT_TRUE(P::cell(sim, 7, 7).moved);
}

TEST_F(Grid, CountsEveryNonAirCell) {
    place(sim, 0, 0, MaterialID::Rock);
    place(sim, 63, 31, MaterialID::Sand);
    place(sim, 10, 10, MaterialID::Water);
    place(sim, 11, 10, MaterialID::Steam);
    EXPECT_EQ(sim.get_particle_count(), 4u);
    place(sim, 11, 10, MaterialID::Air);
    EXPECT_EQ(sim.get_particle_count(), 3u);
}

// The count is kept as the grid changes rather than counted every time it is asked for: after
// brushes, steps and phase changes, among them a change into air that a changed catalogue makes,
// it must still be the number of cells that hold anything.
TEST_F(Grid, KeptCountFollowsBrushesStepsAndPhaseChanges) {
    const auto counted = [](const ParticleSimulation& s) {
        std::size_t n = 0;
        for (const Particle& p : P::cells(s)) {
            n += p.material != MaterialID::Air;
        }
        return n;
    };
    // Ice that melts straight into air, for this test only.
    Catalogue melting = *builtin_catalogue();
    // The change is made to a copy, so the built-in catalogue keeps its own ice.
    melting.materials[MaterialID::Ice].state_change_high_new = MaterialID::Air;
    ParticleSimulation world({40, 20}, shared(melting));
    // Seeded before the first brush, so that draws from this generator repeat from run to run.
    gen.seed(4);
    world.brush(9, {100, 60}, MaterialID::Sand);
    world.brush(7, {200, 60}, MaterialID::Ice);
    world.brush(5, {300, 100}, MaterialID::Lava);
    world.brush(5, {150, 150}, MaterialID::Water);
    // Checked before stepping, so a miscount here comes from the brushes alone.
    ASSERT_EQ(world.get_particle_count(), counted(world));
    const std::size_t painted = counted(world);
    for (int step = 0; step < 60; ++step) {
        world.update();
        ASSERT_EQ(world.get_particle_count(), counted(world)) << "step " << step;
        // These brushes come after the step's own check, so their effect on the count is first
        // compared after the next update.
        if (step == 30) {
            world.brush(3, {100, 60}, MaterialID::Air);
            world.brush(4, {250, 40}, MaterialID::Steam);
        }
    }
    // Ice melted into air on the lava: the count really went down through phase changes.
    EXPECT_LT(counted(world), painted);
}

TEST_F(Grid, CellQueryMapsPixelsByTheNinePixelStride) {
    place(sim, 63, 31, MaterialID::Sand, 123.5f);
    place(sim, 1, 1, MaterialID::Steam, -4.0f);
    place(sim, 0, 0, MaterialID::Water, 7.0f);
    struct Case {
        V pixel;
        bool valid;
        const char* material;
        const char* behavior;
        float temp;
    };
    // Pixels divide by 9 as integers: 575 / 9 = 63 and 287 / 9 = 31, while 576 / 9 = 64 is
    // outside. -8 / 9 is 0, so it still reads column 0; -9 / 9 is -1 and is refused.
    const Case cases[] = {
        {{575, 287}, true, "powder", "powder", 123.5f},  // a gap pixel belongs to (63, 31)
        {{567, 279}, true, "powder", "powder", 123.5f},
        {{9, 9}, true, "steam", "gas", -4.0f},
        {{8, 8}, true, "water", "liquid", 7.0f},
        {{-8, 5}, true, "water", "liquid", 7.0f},  // truncation toward zero
        {{20, 20}, true, "air", "solid", 20.0f},   // air is a valid cell
        {{576, 0}, false, "", "", 0.0f},
        {{0, 288}, false, "", "", 0.0f},
        {{-9, 0}, false, "", "", 0.0f},
        {{0, -9}, false, "", "", 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pixel.x << "," << c.pixel.y);
        // A refused pixel must give empty names and a temperature of zero as well as the false
        // flag.
        const ParticleInformation info = sim.get_particle_information(c.pixel);
        EXPECT_EQ(info.valid_particle, c.valid);
        EXPECT_EQ(info.material_name, c.material);
        EXPECT_EQ(info.behavior_name, c.behavior);
        EXPECT_EQ(info.temp, c.temp);
        // The picker asks about the same cell the overlay describes.
        const std::optional<MaterialID> material = sim.material_at(c.pixel);
        EXPECT_EQ(material.has_value(), c.valid);
        // An empty optional must not be dereferenced, so the material is looked up only for pixels
        // that hit a cell.
        if (material) {
            EXPECT_EQ(materials[*material].identifier, c.material);
        }
    }
}

TEST_F(Grid, OtherShapesUseTheirOwnColumnCount) {
    ParticleSimulation narrow({3, 5});
    EXPECT_EQ(P::cells(narrow).size(), 15u);
    // With three columns, (2, 4) is 4 * 3 + 2 = 14, and index 4 is column 1 of row 1; a fixed 64
    // columns would put it at (4, 0).
    EXPECT_EQ(P::get_index(narrow, {2, 4}), 14);
    EXPECT_EQ(P::get_index(narrow, {3, 0}), -1);
    EXPECT_EQ(P::get_coordinate(narrow, 4), V(1, 1));
}

}  // namespace
