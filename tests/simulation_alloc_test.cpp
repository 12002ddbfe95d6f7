// Counts every allocation through the replaceable global operator new, so a test can show that a
// step of the simulation, a stroke of the brush and a frame's drawing of the grid never touch the
// heap.
#include "gl/held_context.hpp"
#include "picture/grid_picture.hpp"
#include "sand/particle_simulation.hpp"
#include "scenes.hpp"
#include "support/allocation_counter.hpp"
#include "support/catalogue.hpp"
#include "support/probe.hpp"
#include "tools/brush_tool.hpp"
#include "tools/fill.hpp"
#include "tools/shape_tool.hpp"

#include <gtest/gtest.h>
#include <SFML/Graphics/RenderTexture.hpp>

#include <cstdlib>
#include <new>

namespace {

using M = MaterialID;

class Allocation : public CatalogueTest {};

TEST_F(Allocation, UpdateAndBrushAllocateNothing) {
    ParticleSimulation sim({64, 32});
    gen.seed(8);
    // Every behavior, hot and cold, so every branch of a visit runs: moves, swaps, heat and
    // phase changes with their new colours.
    sim.brush(21, {100, 60}, M::Sand);
    sim.brush(15, {300, 60}, M::Water);
    sim.brush(9, {450, 200}, M::Steam);
    sim.brush(11, {250, 260}, M::Rock);
    for (int x = 0; x < 64; ++x) {
        place(sim, x, 31, M::Lava, 1200.0f);
    }
    place(sim, 40, 5, M::Ice, -100.0f);

    const std::size_t before = allocations;
    ASSERT_GT(before, 0u) << "the counting operator new is not in use";
    for (int step = 0; step < 50; ++step) {
        sim.update();
    }
    sim.brush(50, {288, 144}, M::Air);
    sim.brush(50, {288, 144}, M::Sand);
    sim.update();
    const std::size_t during = allocations - before;

    EXPECT_EQ(during, 0u);
    EXPECT_GT(sim.get_particle_count(), 0u);
}

// The largest world a window holds, every material mixed through it at temperatures around their
// thresholds: its steps touch the heap no more than the small world's, under either rules.
class LargestWorldAllocation : public Allocation, public ::testing::WithParamInterface<Rules> {};

TEST_P(LargestWorldAllocation, StepsOfTheLargestWorldAllocateNothing) {
    const sf::Vector2i size(576, 288);
    ParticleSimulation sim(size);
    sim.set_rules(GetParam());
    const M mix[] = {M::Air,  M::Sand,  M::Water, M::Steam,       M::Rock,
                     M::Lava, M::Glass, M::Ice,   M::MoltenGlass, M::Air};
    const float temps[] = {20.0f, 1700.5f, 99.5f, 0.5f, 699.5f, 700.5f, 1500.5f, 0.5f, 1499.5f};
    for (int y = 0; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x) {
            const int k = (x * 7 + y * 13 + (x * y) % 5) % 10;
            place(sim, x, y, mix[k], temps[k % 9]);
        }
    }
    gen.seed(576);
    sim.update();

    const std::size_t before = allocations;
    for (int step = 0; step < 5; ++step) {
        sim.update();
    }
    EXPECT_EQ(allocations - before, 0u);

    // Every material, burning, ageing, reacting, growing, cloning and draining.
    ParticleSimulation every = scenes::every_material(size);
    every.set_rules(GetParam());
    every.update();
    const std::size_t after_first = allocations;
    for (int step = 0; step < 5; ++step) {
        every.update();
    }
    EXPECT_EQ(allocations - after_first, 0u);
}
// Under the natural rules, with the air in motion: its step, its push on every particle that
// moves and what it shatters touch the heap no more.
TEST_F(Allocation, StepsWithTheAirInMotionAllocateNothing) {
    ParticleSimulation sim = scenes::every_material({576, 288});
    sim.set_rules(Rules::Natural);
    AirField air(sim.get_size());
    for (std::size_t k = 0; k < air.cells(); ++k) {
        air.pressure[k] = static_cast<float>(k % 37) - 18.0f;
        air.flow_x[k] = static_cast<float>(k % 11) - 5.0f;
    }
    sim.set_air(std::move(air));
    gen.seed(37);
    sim.update();
    const std::size_t before = allocations;
    for (int step = 0; step < 5; ++step) {
        sim.update();
    }
    EXPECT_EQ(allocations - before, 0u);
    EXPECT_FALSE(sim.get_air().at_rest());
}

INSTANTIATE_TEST_SUITE_P(Rules, LargestWorldAllocation,
                         ::testing::Values(Rules::Classic, Rules::Natural));

// The first frame makes the grid's picture; every later one only rewrites and uploads it. The
// largest world, both colourings, and worlds with gaps between cells and without.
TEST_F(Allocation, FramesAfterTheFirstAllocateNothingAtAnySize) {
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(640, 360));
    ASSERT_TRUE(target.setActive(true));
    // As the frame loop holds it.
    const HeldGlContext held;
    for (const sf::Vector2i size : {sf::Vector2i(576, 288), sf::Vector2i(64, 32),
                                    sf::Vector2i(192, 96), sf::Vector2i(288, 144)}) {
        SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
        ParticleSimulation sim =
            size.x == 192 ? scenes::every_material(size) : scenes::churning(size);
        GridPicture picture;
        gen.seed(3);
        int frame = 0;
        const auto run_frame = [&] {
            sim.update();
            target.clear(sf::Color::Black);
            sim.draw_sfml(target, frame++ % 2 == 1, picture);
            target.display();
        };
        run_frame();
        const std::size_t before = allocations;
        for (int k = 0; k < 6; ++k) {
            run_frame();
        }
        EXPECT_EQ(allocations - before, 0u);
    }
}

// The tools, once warmed up by a first use: a fill of the whole largest world, the frames of a
// stroke after its first (which records the step of history), and the preview of a dragged shape
// touch the heap no more.
TEST_F(Allocation, ToolsAllocateNothingAfterTheFirstUse) {
    ParticleSimulation sim({576, 288});
    History history;
    RegionFill fill;
    CellMask cells;
    const Edit water = Edit::paint(M::Water, false);
    mark_fill(fill, sim, {10, 10}, water, cells);
    apply_action(sim, cells, water);
    sim.clear();

    std::size_t before = allocations;
    mark_fill(fill, sim, {300, 100}, water, cells);
    apply_action(sim, cells, water);
    EXPECT_EQ(cells.count(), 576u * 288u);
    EXPECT_EQ(allocations, before) << "a fill of the whole world";

    BrushTool brush;
    const BrushSettings round{BrushShape::Round, 50, true};
    brush.drag(sim, history, {10, 10}, Edit::heat(10.0f, round));
    before = allocations;
    for (int k = 0; k < 20; ++k) {
        brush.drag(sim, history, {(k * 97) % 600, (k * 41) % 280}, Edit::heat(10.0f, round));
    }
    EXPECT_EQ(allocations, before) << "the frames of a stroke";

    ShapeTool shape;
    shape.press(sim, Edit::Cells::Line, {5, 5}, round);
    before = allocations;
    for (int k = 0; k < 20; ++k) {
        shape.move(sim, {(k * 97) % 600, (k * 41) % 280}, round);
    }
    EXPECT_EQ(allocations, before) << "a shape's preview";
}

}  // namespace
