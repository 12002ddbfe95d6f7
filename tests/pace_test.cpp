// The pace turns the time between frames into steps: a rate holds at any frame rate, a slow frame
// drops what it cannot take instead of owing it, and one step a frame stays exactly that.
#include "pace/pace.hpp"
#include "support/allocation_counter.hpp"
#include "tools/temperature_tool.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace {

// A run of frames on a made-up clock: `seconds` of frames each `frame` seconds long, every
// frame's steps costing `step_cost` each. Returns the steps taken.
long long run(Pace& pace, double seconds, double frame, double step_cost = 0.0) {
    long long steps = 0;
    const long long frames = std::llround(seconds / frame);
    for (long long k = 0; k < frames; ++k) {
        const int taken = pace.steps_for(frame, true);
        steps += taken;
        if (step_cost > 0.0) {
            pace.took(taken, taken * step_cost);
        }
    }
    return steps;
}

TEST(Pace, ARateHoldsAtAnyFrameRate) {
    for (const double fps : {15.0, 30.0, 59.94, 60.0, 61.0, 144.0, 300.0, 1000.0, 5000.0}) {
        for (const int rate : {1, 7, 60, 120, 960}) {
            Pace pace(rate);
            // Ten simulated seconds (whole frames of them) give as many seconds of steps, but for
            // the one in progress.
            const double frame = 1.0 / fps;
            const long long steps = run(pace, 10.0, frame);
            const double seconds = static_cast<double>(std::llround(10.0 / frame)) * frame;
            EXPECT_NEAR(static_cast<double>(steps), seconds * rate - 0.5, 0.5 + 1e-6)
                << rate << " at " << fps;
            EXPECT_EQ(pace.dropped(), 0) << rate << " at " << fps;
        }
    }
}

TEST(Pace, FramesOfUnevenLengthAddUpAsWell) {
    Pace pace(60);
    long long steps = 0;
    double seconds = 0.0;
    // Frames of 1 to 40 ms in a fixed jumble.
    for (int k = 0; k < 2000; ++k) {
        const double frame = 0.001 * (1 + (k * 37) % 40);
        seconds += frame;
        steps += pace.steps_for(frame, true);
    }
    EXPECT_NEAR(static_cast<double>(steps), 60.0 * seconds - 0.5, 0.5 + 1e-6);
}

// Heat and cool act per step of the pace: a second of heat held is the rate's steps of it whatever
// the frame rate, and at one step a frame a frame's worth is one step's.
TEST(Pace, ASecondOfHeatIsTheSameAtAnyFrameRate) {
    for (const int rate : {15, 60, 240}) {
        for (const double fps : {15.0, 60.0, 144.0, 800.0}) {
            Pace pace(rate);
            double degrees = 0.0;
            for (int frame = 0; frame < static_cast<int>(fps); ++frame) {
                degrees += cell_tool_action(CellTool::Heat, pace.steps_worth(1.0 / fps)).degrees;
            }
            EXPECT_NEAR(degrees, rate * temperature_tool_step, 0.01) << rate << " at " << fps;
        }
    }
    // A frame longer than a pace ever catches up on counts for no more than that.
    EXPECT_DOUBLE_EQ(Pace(60).steps_worth(5.0), 60 * Pace::most_owed_seconds);
    EXPECT_EQ(Pace(Pace::one_step_a_frame).steps_worth(1.0 / 15), 1.0);
    EXPECT_EQ(cell_tool_action(CellTool::Cool, 3.0).degrees, -3 * temperature_tool_step);
}

TEST(Pace, OneStepAFrameIsExactlyOneEachFrame) {
    Pace pace(Pace::one_step_a_frame);
    for (const double frame : {0.0, 1e-6, 1.0 / 60, 0.5, 10.0, -1.0}) {
        EXPECT_EQ(pace.steps_for(frame, true), 1) << frame;
    }
    EXPECT_EQ(pace.steps_for(1.0 / 60, false), 0);
    EXPECT_EQ(run(pace, 10.0, 1.0 / 500, 0.01), 5000);
    EXPECT_EQ(pace.dropped(), 0);
}

// A frame that comes late catches up on at most a tenth of a second; the rest is dropped, and
// the frames after it are not owed it.
TEST(Pace, ASlowFrameDropsStepsInsteadOfPilingThemUp) {
    Pace pace(60);
    run(pace, 1.0, 0.01);
    EXPECT_EQ(pace.steps_for(1.0, true), 6);
    // 60 owed, or 61 with what the frames before left over.
    EXPECT_NEAR(static_cast<double>(pace.dropped()), 54.5, 0.5);
    // Back at 100 frames a second: no frame takes more than one step.
    for (int k = 0; k < 100; ++k) {
        EXPECT_LE(pace.steps_for(0.01, true), 1) << k;
    }
    // A frame a whole minute late, or of a clock gone mad, takes the same few.
    EXPECT_EQ(pace.steps_for(60.0, true), 6);
    EXPECT_EQ(pace.steps_for(1e300, true), 6);
    EXPECT_LE(pace.steps_for(0.01, true), 1);
    // At 1 step a second the catch-up is one step.
    Pace slow(1);
    EXPECT_EQ(slow.steps_for(5.0, true), 1);
}

// When steps cost more than the frame can spare, a frame takes only what about a thirtieth of a
// second of steps allows, and the world runs as fast as the machine can take it.
TEST(Pace, StepsThatCostTooMuchAreDroppedToKeepTheFramesComing) {
    Pace pace(960);
    pace.took(2, 0.020);  // 10 ms a step
    EXPECT_EQ(pace.steps_for(1.0 / 60, true), 3);
    EXPECT_EQ(pace.dropped(), 13);
    // A world that can take 100 steps a second at 120 asked: it keeps about 100.
    Pace busy(120);
    const long long steps = run(busy, 10.0, 0.030, 0.010);
    EXPECT_NEAR(static_cast<double>(steps), 1000.0, 15.0);
    // Cheap steps are never held back by the budget.
    Pace cheap(960);
    EXPECT_EQ(run(cheap, 10.0, 1.0 / 15, 1e-5), 9600);
}

TEST(Pace, APauseOwesNothingAfterwards) {
    Pace pace(60);
    run(pace, 1.0, 0.01);
    for (int k = 0; k < 100; ++k) {
        EXPECT_EQ(pace.steps_for(0.5, false), 0);
    }
    EXPECT_LE(pace.steps_for(0.01, true), 1);
    EXPECT_EQ(pace.dropped(), 0);
}

TEST(Pace, TheKeysHalveAndDoubleAlongTheLadder) {
    const std::vector<int> down = {960, 480, 240, 120, 60, 30, 15, 8, 4, 2, 1, 1};
    Pace pace(Pace::fastest);
    for (std::size_t k = 1; k < down.size(); ++k) {
        pace.set_rate(pace.slower());
        EXPECT_EQ(pace.rate(), down[k]);
    }
    const std::vector<int> up = {1, 2, 4, 8, 15, 30, 60, 120, 240, 480, 960, 0, 0};
    for (std::size_t k = 1; k < up.size(); ++k) {
        pace.set_rate(pace.faster());
        EXPECT_EQ(pace.rate(), up[k]);
    }
    // A rate off the ladder, as --rate gives, steps to its neighbours on it.
    EXPECT_EQ(Pace(100).slower(), 60);
    EXPECT_EQ(Pace(100).faster(), 120);
    EXPECT_EQ(Pace(16).slower(), 15);
    // Out of bounds, the rate is kept within them.
    EXPECT_EQ(Pace(-5).rate(), Pace::one_step_a_frame);
    EXPECT_EQ(Pace(5000).rate(), Pace::fastest);
}

// Down from one step a frame is about half what the world has been doing a second.
TEST(Pace, DownFromOneStepAFrameHalvesWhatTheWorldDid) {
    Pace pace(Pace::one_step_a_frame);
    EXPECT_EQ(pace.slower(), 960);  // nothing measured yet
    run(pace, 1.0, 1.0 / 400);
    EXPECT_EQ(pace.slower(), 120);  // half of 400 is 200
    run(pace, 3.0, 1.0 / 100);
    EXPECT_EQ(pace.slower(), 30);  // half of 100 is 50
    // What was measured survives going up to one step a frame again.
    pace.set_rate(Pace::one_step_a_frame);
    EXPECT_EQ(pace.slower(), 30);
}

TEST(Pace, FallingBehindIsReportedPolitely) {
    Pace pace(120);
    // Keeping up: nothing to say.
    run(pace, 10.0, 1.0 / 60, 1e-4);
    EXPECT_FALSE(pace.lag());
    // 10 ms a step at 30 frames a second: three steps a frame, 90 a second of the 120, said at
    // the end of the first period that is wholly behind.
    run(pace, 4.0, 1.0 / 30, 0.010);
    const std::optional<int> kept = pace.lag();
    ASSERT_TRUE(kept);
    EXPECT_NEAR(*kept, 90, 2);
    EXPECT_FALSE(pace.lag());
    // Said once; not again for half a minute while it lasts.
    for (int second = 4; second < 28; ++second) {
        run(pace, 1.0, 1.0 / 30, 0.010);
        ASSERT_FALSE(pace.lag()) << second;
    }
    run(pace, 6.0, 1.0 / 30, 0.010);
    EXPECT_EQ(pace.lag(), 90);
    // A new rate is reported afresh.
    pace.set_rate(240);
    run(pace, 2.1, 1.0 / 30, 0.010);
    EXPECT_EQ(pace.lag(), 90);
    // One late frame in a while is no lag to speak of.
    Pace steady(60);
    run(steady, 1.0, 0.01);
    steady.steps_for(0.15, true);
    run(steady, 1.5, 0.01);
    EXPECT_GT(steady.dropped(), 0);
    EXPECT_FALSE(steady.lag());
}

// The pace is asked every frame: it never touches the heap, whatever it drops or reports.
TEST(Pace, FramesAllocateNothing) {
    Pace pace(120);
    const std::size_t before = allocations;
    long long steps = 0;
    for (int k = 0; k < 2000; ++k) {
        const int taken = pace.steps_for(k % 50 == 0 ? 0.5 : 1.0 / 30, k % 300 != 299);
        pace.took(taken, taken * 0.010);
        steps += taken;
        steps += pace.lag().value_or(0);
    }
    EXPECT_EQ(allocations - before, 0u);
    EXPECT_GT(steps, 0);
}

TEST(Pace, Names) {
    EXPECT_EQ(pace_name(Pace::one_step_a_frame), "one step a frame");
    EXPECT_EQ(pace_name(1), "1 step a second");
    EXPECT_EQ(pace_name(60), "60 steps a second");
    EXPECT_EQ(lag_message(97, 120), "falling behind: 97 of 120 steps a second");
}

}  // namespace
