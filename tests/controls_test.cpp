/*
 * Checks two input helpers as plain functions: one steps the brush size per wheel event, the other
 * turns a typed character into a frame limit.
 */
#include "controls/controls.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Controls, EachWheelEventMovesTheBrushByExactlyOneWithinOneToFifty) {
    struct Case {
        int size;
        // Only the sign counts: 0.25 and 3.0 both step up by one.
        float delta;
        int expected;
    };
    const Case cases[] = {
        {5, 1.0f, 6}, {5, 0.25f, 6},  {5, 3.0f, 6},   {5, -1.0f, 4}, {5, -7.5f, 4},
        {5, 0.0f, 5}, {50, 1.0f, 50}, {49, 2.0f, 50}, {1, -1.0f, 1}, {2, -0.1f, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(next_brush_size(c.size, c.delta), c.expected) << c.size << " " << c.delta;
    }
    int size = 5;
    // The top is reached after 45 steps, so the last five must stay at 50.
    for (int i = 0; i < 50; ++i) {
        size = next_brush_size(size, 1.0f);
    }
    EXPECT_EQ(size, 50);
    for (int i = 0; i < 60; ++i) {
        size = next_brush_size(size, -1.0f);
    }
    EXPECT_EQ(size, 1);
}

TEST(Controls, DigitsSetFifteenTimesTheirValueAndNothingElseCounts) {
    EXPECT_EQ(frame_limit_for_character('0'), 0);
    EXPECT_EQ(frame_limit_for_character('4'), 60);
    EXPECT_EQ(frame_limit_for_character('9'), 135);
    // '/' and ':' border the digits in ASCII; 0 is a real result, hence -1 here.
    for (const sf::Uint32 other : {sf::Uint32('a'), sf::Uint32('F'), sf::Uint32(' '),
                                   sf::Uint32('/'), sf::Uint32(':'), sf::Uint32(0x0660)}) {
        EXPECT_EQ(frame_limit_for_character(other), -1) << other;
    }
}

}  // namespace
