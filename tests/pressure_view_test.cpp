#include "picture/pressure_colors.hpp"
#include "sand/particle_simulation.hpp"
#include "sand/world.hpp"
#include "support/probe.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using M = MaterialID;

// Grey at rest, redder the higher, bluer the lower, full at pressure_view_full and beyond; a
// particle shows a third of its own colour over its air's.
TEST(PressureView, ColoursByPressure) {
    const sf::Color rest = pressure_color(0.0f);
    EXPECT_EQ(rest.r, rest.g);
    EXPECT_EQ(rest.g, rest.b);
    const sf::Color high = pressure_color(pressure_view_full);
    const sf::Color low = pressure_color(-pressure_view_full);
    EXPECT_GT(high.r, 200);
    EXPECT_LT(high.b, 60);
    EXPECT_GT(low.b, 200);
    EXPECT_LT(low.r, 60);
    EXPECT_EQ(pressure_color(4.0f * pressure_view_full), high);
    EXPECT_GT(pressure_color(1.0f).r, rest.r);
    EXPECT_LT(pressure_color(1.0f).r, high.r);
    Particle sand{M::Sand, 0, 0, 20.0f, sf::Color(255, 255, 0)};
    const sf::Color over = pressure_cell_color(sand, 0.0f);
    EXPECT_EQ(over.r, 110 + (255 - 110) / 3);
}

// The texels of a row follow its air cells' pressure, and making them changes nothing in the
// world.
TEST(PressureView, DrawingReadsTheAirAlone) {
    ParticleSimulation sim(sf::Vector2i{16, 8});
    sim.set_rules(Rules::Natural);
    ParticleSimulationProbe::air(sim).pressure[1] = 5.0f;  // air cell (1, 0): cells 4 to 7
    const World before = capture_world(sim, gen);
    std::vector<std::uint32_t> texels(16);
    pressure_texels(sim, 2, texels.data());
    EXPECT_TRUE(capture_world(sim, gen) == before);
    EXPECT_EQ(texels[0], texels[3]);
    EXPECT_EQ(texels[4], texels[7]);
    EXPECT_NE(texels[3], texels[4]);
}

}  // namespace
