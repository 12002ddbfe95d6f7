#include "fps/fps.hpp"

#include <SFML/System/Clock.hpp>

#include <gtest/gtest.h>

namespace {

TEST(FpsCounter, ShowsZeroUntilTheFirstSecondHasPassed) {
    FpsCounter counter;
    for (const float elapsed : {0.0f, 0.25f, 0.5f, 0.999f}) {
        EXPECT_EQ(counter.update(elapsed), 0.0f) << elapsed;
    }
}

TEST(FpsCounter, ClosesAWindowAtOneSecondCountingTheClosingCall) {
    FpsCounter exact;
    for (int call = 1; call < 60; ++call) {
        ASSERT_EQ(exact.update(call / 60.0f), 0.0f) << call;
    }
    EXPECT_EQ(exact.update(1.0f), 60.0f);

    // An overrunning window is divided by its measured length, not by one second.
    FpsCounter overrun;
    for (int call = 1; call <= 60; ++call) {
        ASSERT_EQ(overrun.update(0.99f * call / 60.0f), 0.0f) << call;
    }
    const float rate = overrun.update(1.01f);
    EXPECT_FLOAT_EQ(rate, 61.0f / 1.01f);
    EXPECT_NEAR(rate, 60.4f, 0.01f);
}

TEST(FpsCounter, HoldsTheRateUntilTheNextWindowCloses) {
    FpsCounter counter;
    for (int call = 1; call < 30; ++call) {
        counter.update(call / 30.0f);
    }
    ASSERT_EQ(counter.update(1.0f), 30.0f);
    // The next window starts from an empty count: 50 calls over 1.25 seconds.
    for (int call = 1; call < 50; ++call) {
        ASSERT_EQ(counter.update(0.02f * call), 30.0f) << call;
    }
    EXPECT_EQ(counter.update(1.25f), 40.0f);
    EXPECT_EQ(counter.update(0.1f), 40.0f);
}

TEST(FpsCounter, ALoopSlowerThanOncePerSecondClosesAWindowEveryCall) {
    FpsCounter counter;
    for (const float elapsed : {1.5f, 2.0f, 1.0f, 4.0f, 1.25f}) {
        EXPECT_FLOAT_EQ(counter.update(elapsed), 1.0f / elapsed) << elapsed;
    }
}

TEST(FpsCounter, MeasuresOnItsOwnClockAndRestartsItAtEachWindow) {
    // Started before the counter, so it never reads less than the counter's own clock.
    sf::Clock outer;
    FpsCounter counter;
    int calls = 0;
    float rate = 0.0f;
    while (rate == 0.0f && outer.getElapsedTime().asSeconds() < 5.0f) {
        rate = counter.update();
        ++calls;
    }
    const float outer_elapsed = outer.getElapsedTime().asSeconds();
    ASSERT_GT(rate, 0.0f) << "no window closed within 5 seconds";
    EXPECT_GE(outer_elapsed, 1.0f);
    // The window lasted at least one second and at most as long as the outer clock ran.
    EXPECT_LE(rate, static_cast<float>(calls));
    EXPECT_GE(rate, static_cast<float>(calls) / outer_elapsed);

    // A restarted clock keeps the rate: a stale one would close a window at once with a rate
    // near 1.
    for (int call = 0; call < 10; ++call) {
        EXPECT_EQ(counter.update(), rate) << call;
    }
}

}  // namespace
