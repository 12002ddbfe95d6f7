#include "tools/brush_tool.hpp"

#include "persistence/history.hpp"
#include "sand/particle_simulation.hpp"
#include "support/catalogue.hpp"

#include <gtest/gtest.h>

namespace {

using M = MaterialID;

class BrushToolTest : public CatalogueTest {};

// Picture positions on the default world: pitch 9, so (100, 100) is cell (11, 11).
const sf::Vector2i over_world{100, 100};
const sf::Vector2i elsewhere{200, 150};
const sf::Vector2i off_world{620, 340};

// A stroke is one step of history, taken before its first cell changes: undoing it gives back the
// world as it was before the press, whatever the drag painted.
TEST_F(BrushToolTest, AStrokeIsOneStepOfHistory) {
    ParticleSimulation sim({64, 32});
    History history;
    BrushTool brush;
    brush.drag(sim, history, 5, over_world, M::Sand);
    brush.drag(sim, history, 5, elsewhere, M::Sand);
    brush.drag(sim, history, 5, elsewhere, M::Air);
    EXPECT_TRUE(brush.in_stroke());
    EXPECT_EQ(history.undo_steps(), 1u);
    EXPECT_EQ(sim.get_particle_count(), 25u);

    const std::optional<World> before = history.undo(sim, gen.get_state());
    ASSERT_TRUE(before);
    for (const Particle& cell : before->cells) {
        EXPECT_EQ(cell.material, M::Air);
    }

    // After the release the next drag is a step of its own (the one undone above is gone from
    // undo); a quick press inside the open stroke is part of it.
    brush.release();
    brush.drag(sim, history, 5, over_world, M::Rock);
    brush.dab(sim, history, 5, elsewhere, M::Rock);
    EXPECT_EQ(history.undo_steps(), 1u);
    brush.release();
    brush.drag(sim, history, 5, elsewhere, M::Rock);
    EXPECT_EQ(history.undo_steps(), 2u);
}

// A stroke opens only where the brush reaches a cell: a drag off the world records nothing until
// it comes over it. A quick press outside any stroke is a step of its own.
TEST_F(BrushToolTest, NothingIsRecordedUntilTheBrushReachesACell) {
    ParticleSimulation sim({64, 32});
    History history;
    BrushTool brush;
    brush.drag(sim, history, 1, off_world, M::Sand);
    EXPECT_FALSE(brush.in_stroke());
    EXPECT_EQ(history.undo_steps(), 0u);
    brush.drag(sim, history, 1, over_world, M::Sand);
    EXPECT_TRUE(brush.in_stroke());
    EXPECT_EQ(history.undo_steps(), 1u);

    brush.release();
    brush.dab(sim, history, 1, elsewhere, M::Water);
    brush.dab(sim, history, 1, off_world, M::Water);
    EXPECT_FALSE(brush.in_stroke());
    EXPECT_EQ(history.undo_steps(), 2u);
}

}  // namespace
