// A window's run asks for its display first, and says what is wrong with it in words.
#include "app/display_check.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(DisplayCheck, NamesWhyNoWindowCanOpen) {
    EXPECT_EQ(why_no_window(nullptr), "no display (DISPLAY is not set)");
    EXPECT_EQ(why_no_window(""), "no display (DISPLAY is empty)");
    // A local display number that no server has.
    EXPECT_EQ(why_no_window(":64999"), "cannot connect to the X display :64999");
    // The tests' own display, which a window can use.
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    EXPECT_EQ(why_no_window(std::getenv("DISPLAY")), std::nullopt);
    EXPECT_TRUE(display_ready());
}

}  // namespace
