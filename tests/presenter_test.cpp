// The presenter takes a big world's steps on a thread of its own while the last frame is shown:
// the worlds it makes must be exactly those of stepping on one thread, and its passes must stay
// off the heap.
#include "present/presenter.hpp"
#include "sand/world.hpp"
#include "scenes.hpp"
#include "support/allocation_counter.hpp"
#include "support/catalogue.hpp"

#include <gtest/gtest.h>
#include <SFML/Window/Window.hpp>

namespace {

class PresenterTest : public CatalogueTest {
protected:
    sf::Window window{sf::VideoMode(64, 36), "presenter test"};
};

TEST_F(PresenterTest, OnlyWorldsBiggerThanTheDefaultStepBesideShowing) {
    EXPECT_FALSE(Presenter::steps_beside_showing({64, 32}));
    EXPECT_FALSE(Presenter::steps_beside_showing({1, 1}));
    EXPECT_FALSE(Presenter::steps_beside_showing({32, 64}));
    EXPECT_TRUE(Presenter::steps_beside_showing({65, 32}));
    EXPECT_TRUE(Presenter::steps_beside_showing({576, 288}));
    EXPECT_TRUE(Presenter::steps_beside_showing({576, 1024}));
}

// Passes of none, one and several steps, as a pause and the pace make them, and a world that
// changes size between passes, as undo and revert can make it: every step lands exactly as it
// does on one thread, and the steps' time is what they took.
TEST_F(PresenterTest, StepsMakeTheWorldsOfSteppingOnOneThread) {
    const int runs[] = {1, 2, 0, 1, 3, 1, 0, 0, 1, 2};
    for (const sf::Vector2i size :
         {sf::Vector2i(64, 32), sf::Vector2i(200, 100), sf::Vector2i(576, 288)}) {
        SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
        const ParticleSimulation start = scenes::churning(size);
        ParticleSimulation expected = start;
        gen.seed(41);
        for (const int run : runs) {
            for (int k = 0; k < run; ++k) {
                expected.update();
            }
        }
        const World wanted = capture_world(expected, gen);

        ParticleSimulation sim = start;
        Presenter presenter;
        gen.seed(41);
        for (const int run : runs) {
            presenter.step(window, sim, run);
            presenter.frame_drawn(window, sim);
            EXPECT_EQ(presenter.steps_seconds() > 0.0, run > 0);
        }
        EXPECT_TRUE(capture_world(sim, gen) == wanted);
        EXPECT_EQ(sim.get_step_count(), start.get_step_count() + 11);
    }
}

TEST_F(PresenterTest, OneWorldGrowingAndShrinkingStepsAsOnOneThread) {
    const ParticleSimulation small = scenes::churning({64, 32});
    const ParticleSimulation big = scenes::churning({300, 150});
    ParticleSimulation expected = small;
    ParticleSimulation sim = small;
    Presenter presenter;
    for (int pass = 0; pass < 12; ++pass) {
        // Every fourth pass the world is swapped for the other size, between passes.
        if (pass % 4 == 3) {
            const ParticleSimulation& other = sim.get_size() == small.get_size() ? big : small;
            sim = other;
            expected = other;
        }
        gen.seed(static_cast<unsigned>(pass));
        expected.update();
        const World wanted = capture_world(expected, gen);
        gen.seed(static_cast<unsigned>(pass));
        presenter.step(window, sim, 1);
        presenter.frame_drawn(window, sim);
        ASSERT_TRUE(capture_world(sim, gen) == wanted) << "pass " << pass;
    }
}

TEST_F(PresenterTest, PassesAfterTheFirstAllocateNothing) {
    for (const sf::Vector2i size : {sf::Vector2i(576, 288), sf::Vector2i(64, 32)}) {
        SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
        ParticleSimulation sim = scenes::churning(size);
        Presenter presenter;
        gen.seed(5);
        // The first pass starts the step's thread.
        presenter.step(window, sim, 1);
        presenter.frame_drawn(window, sim);
        const std::size_t before = allocations;
        for (int pass = 0; pass < 6; ++pass) {
            presenter.step(window, sim, pass % 3);
            presenter.frame_drawn(window, sim);
        }
        EXPECT_EQ(allocations - before, 0u);
    }
}

}  // namespace
