#include "tools/wind_tool.hpp"
#include "air/air_field.hpp"
#include "air/air_step.hpp"

#include <gtest/gtest.h>

namespace {

using V = sf::Vector2i;

// A drag blows the air cells under the brush along it, by the pace's time rather than by the
// frame, and leaves every other air cell and every pressure alone.
TEST(WindTool, BlowsTheAirUnderTheBrushAlongTheDrag) {
    AirField air(V{64, 32});
    const CellBlock brush{{8, 4}, {15, 7}};  // air cells (2..3, 1)
    ASSERT_TRUE(blow_wind(air, brush, {3.0f, -4.0f}, 0.5f));
    for (int ay = 0; ay < air.rows; ++ay) {
        for (int ax = 0; ax < air.columns; ++ax) {
            const std::size_t k = static_cast<std::size_t>(ay * air.columns + ax);
            const bool under = ay == 1 && (ax == 2 || ax == 3);
            EXPECT_FLOAT_EQ(air.flow_x[k], under ? 0.6f * wind_per_second * 0.5f : 0.0f);
            EXPECT_FLOAT_EQ(air.flow_y[k], under ? -0.8f * wind_per_second * 0.5f : 0.0f);
            EXPECT_EQ(air.pressure[k], 0.0f);
        }
    }
    // Two frames of a quarter second each blow as much as one of half a second.
    AirField twice(V{64, 32});
    blow_wind(twice, brush, {3.0f, -4.0f}, 0.25f);
    blow_wind(twice, brush, {3.0f, -4.0f}, 0.25f);
    EXPECT_FLOAT_EQ(twice.flow_x[air.index_over(8, 4)], air.flow_x[air.index_over(8, 4)]);
}

TEST(WindTool, NothingToBlowChangesNothing) {
    AirField air(V{64, 32});
    EXPECT_FALSE(blow_wind(air, {{8, 4}, {15, 7}}, {0.0f, 0.0f}, 1.0f));
    EXPECT_FALSE(blow_wind(air, {{8, 4}, {15, 7}}, {1.0f, 0.0f}, 0.0f));
    EXPECT_FALSE(blow_wind(air, {{8, 4}, {7, 4}}, {1.0f, 0.0f}, 1.0f));
    AirField none;
    EXPECT_FALSE(blow_wind(none, {{8, 4}, {15, 7}}, {1.0f, 0.0f}, 1.0f));
    EXPECT_TRUE(air.at_rest());
    // Held long enough, the wind reaches the air's limit and stays there.
    EXPECT_TRUE(blow_wind(air, {{0, 0}, {3, 3}}, {-1.0f, 0.0f}, 100.0f));
    EXPECT_EQ(air.flow_x[0], -air_tunables.flow_limit);
    EXPECT_FALSE(blow_wind(air, {{0, 0}, {3, 3}}, {-1.0f, 0.0f}, 1.0f));
}

}  // namespace
