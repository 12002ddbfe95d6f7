#include "persistence/history.hpp"
#include "support/built_in_like.hpp"
#include "support/catalogue.hpp"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstring>
#include <iostream>
#include <memory>
#include <vector>

namespace {

using M = MaterialID;
using V = sf::Vector2i;

// Cells equal bit for bit in what a world keeps: material, temperature and colour.
::testing::AssertionResult same_cells(const std::vector<Particle>& a,
                                      const std::vector<Particle>& b) {
    if (a.size() != b.size()) {
        return ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size();
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].material != b[i].material || std::memcmp(&a[i].temp, &b[i].temp, 4) != 0 ||
            a[i].color != b[i].color) {
            return ::testing::AssertionFailure() << "cell " << i << " differs";
        }
    }
    return ::testing::AssertionSuccess();
}

struct Moment {
    V size;
    std::vector<Particle> cells;
    std::uint64_t steps;
    Mt19937::State engine;
};

Moment now(const ParticleSimulation& sim) {
    return {sim.get_size(), sim.get_cells(), sim.get_step_count(), gen.get_state()};
}

void expect_moment(const ParticleSimulation& sim, const Moment& m) {
    EXPECT_EQ(sim.get_size(), m.size);
    EXPECT_TRUE(same_cells(sim.get_cells(), m.cells));
    EXPECT_EQ(sim.get_step_count(), m.steps);
    EXPECT_TRUE(gen.get_state() == m.engine);
}

class HistoryTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        gen.seed(7);
    }

    // A stroke as the program makes one: recorded right before its first brush.
    void stroke(ParticleSimulation& sim, M material, V position, int size = 5) {
        history.record(sim, gen.get_state());
        sim.brush(size, position, material);
        sim.brush(size, position + V(20, 0), material);
    }

    bool undo(ParticleSimulation& sim) {
        std::optional<World> earlier = history.undo(sim, gen.get_state());
        if (earlier) {
            restore_world(std::move(*earlier), sim, gen);
        }
        return earlier.has_value();
    }

    bool redo(ParticleSimulation& sim) {
        std::optional<World> later = history.redo(sim, gen.get_state());
        if (later) {
            restore_world(std::move(*later), sim, gen);
        }
        return later.has_value();
    }

    History history;
};

TEST_F(HistoryTest, UndoReturnsTheWholeWorldBeforeTheStrokeAndRedoTheMomentOfTheUndo) {
    ParticleSimulation sim({24, 12});
    sim.brush(9, {60, 60}, M::Lava);
    sim.brush(5, {150, 40}, M::Water);
    for (int i = 0; i < 7; ++i) {
        sim.update();  // temperatures no longer round numbers, colours all different
    }
    const Moment before = now(sim);

    stroke(sim, M::Ice, {100, 50});
    for (int i = 0; i < 5; ++i) {
        sim.update();
    }
    const Moment after = now(sim);
    ASSERT_FALSE(same_cells(before.cells, after.cells));

    ASSERT_TRUE(undo(sim));
    expect_moment(sim, before);
    ASSERT_TRUE(redo(sim));
    expect_moment(sim, after);
    // And again: the same two moments, however often.
    ASSERT_TRUE(undo(sim));
    expect_moment(sim, before);
    ASSERT_TRUE(redo(sim));
    expect_moment(sim, after);
    // The restored world and engine run on exactly as the originals did.
    sim.update();
    ParticleSimulation replay(after.size, after.cells, after.steps);
    gen.set_state(after.engine);
    replay.update();
    EXPECT_TRUE(same_cells(sim.get_cells(), replay.get_cells()));
}

// An undone or redone world goes on under the catalogue the world held, not the built-in one.
TEST_F(HistoryTest, TheWorldKeepsItsCatalogueThroughUndoAndRedo) {
    const auto catalogue = std::make_shared<const Catalogue>(built_in_like_catalogue(40));
    ParticleSimulation sim({24, 12}, catalogue);
    stroke(sim, M::Sand, {100, 50});
    ASSERT_TRUE(undo(sim));
    EXPECT_EQ(sim.get_catalogue_value(), catalogue);
    ASSERT_TRUE(redo(sim));
    EXPECT_EQ(sim.get_catalogue_value(), catalogue);
    EXPECT_EQ(sim.get_catalogue().count, 40u);
}

// Switching the rules is a step as a stroke is: undo brings back the world with the rules it ran
// under, redo the other ones.
TEST_F(HistoryTest, TheRulesComeBackWithTheirWorld) {
    ParticleSimulation sim({24, 12});
    sim.set_rules(Rules::Natural);
    sim.brush(5, {60, 60}, M::Water);
    history.record(sim, gen.get_state());
    sim.set_rules(Rules::Classic);
    stroke(sim, M::Sand, {100, 50});
    sim.set_rules(Rules::Natural);

    ASSERT_TRUE(undo(sim));
    EXPECT_EQ(sim.get_rules(), Rules::Classic);
    ASSERT_TRUE(undo(sim));
    EXPECT_EQ(sim.get_rules(), Rules::Natural);
    ASSERT_TRUE(redo(sim));
    EXPECT_EQ(sim.get_rules(), Rules::Classic);
    ASSERT_TRUE(redo(sim));
    EXPECT_EQ(sim.get_rules(), Rules::Natural);
}

TEST_F(HistoryTest, StepsComeBackInReverseAndANewStrokeAfterAnUndoDropsTheRedoSteps) {
    ParticleSimulation sim({16, 8});
    std::vector<Moment> moments{now(sim)};
    const M materials_painted[] = {M::Sand, M::Rock, M::Water};
    for (int i = 0; i < 3; ++i) {
        stroke(sim, materials_painted[i], {18 * i + 9, 30});
        sim.update();
        moments.push_back(now(sim));
    }
    for (int i = 2; i >= 0; --i) {
        ASSERT_TRUE(undo(sim));
        expect_moment(sim, moments[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(history.redo_steps(), 3u);
    ASSERT_TRUE(redo(sim));
    expect_moment(sim, moments[1]);

    stroke(sim, M::Steam, {100, 40});
    EXPECT_EQ(history.redo_steps(), 0u);
    EXPECT_FALSE(redo(sim));
    ASSERT_TRUE(undo(sim));
    expect_moment(sim, moments[1]);
}

TEST_F(HistoryTest, NothingToUndoOrRedoChangesNothing) {
    ParticleSimulation sim({16, 8});
    sim.brush(3, {40, 40}, M::Sand);
    const Moment start = now(sim);
    EXPECT_FALSE(undo(sim));
    EXPECT_FALSE(redo(sim));
    expect_moment(sim, start);
    EXPECT_EQ(history.undo_steps(), 0u);
    EXPECT_EQ(history.redo_steps(), 0u);

    stroke(sim, M::Rock, {100, 40});
    const Moment painted = now(sim);
    EXPECT_FALSE(redo(sim));
    expect_moment(sim, painted);
    ASSERT_TRUE(undo(sim));
    EXPECT_FALSE(undo(sim));
    expect_moment(sim, start);
}

TEST_F(HistoryTest, AWorldOfAnotherSizeComesBackWithItsOwnSize) {
    // As after a revert from a file that held a world of another size.
    ParticleSimulation sim({16, 8});
    sim.brush(5, {40, 40}, M::Water);
    const Moment small = now(sim);
    history.record(sim, gen.get_state());
    sim = ParticleSimulation({40, 3});
    sim.brush(3, {200, 10}, M::Glass);
    const Moment wide = now(sim);
    ASSERT_TRUE(undo(sim));
    expect_moment(sim, small);
    ASSERT_TRUE(redo(sim));
    expect_moment(sim, wide);
}

TEST_F(HistoryTest, KeepsTheNewestHundredStepsAndAFloodOfUndoAndRedoGrowsNothing) {
    ParticleSimulation sim({8, 4});
    std::vector<std::uint64_t> steps;
    for (int i = 0; i < 130; ++i) {
        steps.push_back(sim.get_step_count());
        history.record(sim, gen.get_state());
        sim.update();
    }
    EXPECT_EQ(history.undo_steps(), 100u);
    for (int round = 0; round < 5; ++round) {
        for (int i = 0; i < 150; ++i) {
            undo(sim);
        }
        EXPECT_EQ(history.undo_steps(), 0u);
        EXPECT_EQ(history.redo_steps(), 100u);
        // The oldest kept step is the 31st recorded.
        EXPECT_EQ(sim.get_step_count(), steps[30]);
        for (int i = 0; i < 150; ++i) {
            redo(sim);
        }
        EXPECT_EQ(history.undo_steps(), 100u);
        EXPECT_EQ(sim.get_step_count(), 130u);
    }
}

// The history's worst case: the largest world the program allows, every step a stroke that
// repaints most of it in fresh shades, with steps in between that spread the temperatures.
TEST_F(HistoryTest, AHundredStepsOfTheLargestWorldTakeLessThan64MiB) {
    const V largest(576, 288);
    ParticleSimulation sim(largest);
    const M palette[] = {M::Sand, M::Rock, M::Water, M::Steam,
                         M::Lava, M::Ice,  M::Glass, M::MoltenGlass};
    std::uniform_int_distribution<int> pick(0, 7);
    std::mt19937 chooser(3);

    const std::size_t heap_before = mallinfo2().uordblks + mallinfo2().hblkhd;
    for (int stroke_number = 0; stroke_number < 100; ++stroke_number) {
        history.record(sim, gen.get_state());
        // Erase and refill all but a border of the world with 51-cell squares of mixed
        // materials: every cell of the filled part gets a new colour.
        sim.brush(1000, {0, 0}, M::Air);
        for (int x = 25; x < largest.x; x += 51) {
            for (int y = 25; y < largest.y; y += 51) {
                const sf::IntRect square = sim.get_geometry().square({x, y});
                sim.brush(51, {square.left, square.top}, palette[pick(chooser)]);
            }
        }
        sim.update();
        sim.update();
    }
    const std::size_t heap_after = mallinfo2().uordblks + mallinfo2().hblkhd;
    ASSERT_EQ(history.undo_steps(), 100u);
    // Most of the world holds something, as the strokes meant.
    EXPECT_GT(sim.get_particle_count(), largest.x * largest.y / 2u);

    const double mib = 1024.0 * 1024.0;
    std::cout << "history of 100 strokes at 576 x 288: " << history.memory_bytes() / mib
              << " MiB kept (" << history.memory_bytes() / 100 / 1024 << " KiB a step), heap grew "
              << (heap_after - heap_before) / mib << " MiB\n";
    EXPECT_LT(history.memory_bytes(), 64u * 1024u * 1024u);
    // Under the sanitizers the allocator keeps its own books and mallinfo2 reads nothing.
    if (heap_after > heap_before) {
        EXPECT_LT(heap_after - heap_before, 64u * 1024u * 1024u);
    }

    // Busy worlds round trip exactly too.
    const Moment last = now(sim);
    ASSERT_TRUE(undo(sim));
    ASSERT_TRUE(undo(sim));
    ASSERT_TRUE(redo(sim));
    ASSERT_TRUE(redo(sim));
    expect_moment(sim, last);
}

}  // namespace
