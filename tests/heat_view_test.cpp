// The player's heat view: the thermal scale, its texels, the grid drawn in it and its key over the
// picture; and the plain run's heat view as it always was, without a key.

#include "heat_legend/heat_legend.hpp"
#include "picture/cell_colors.hpp"
#include "picture/grid_picture.hpp"
#include "sand/particle_simulation.hpp"
#include "session/frame_drawing.hpp"
#include "session/session.hpp"
#include "support/catalogue.hpp"
#include "support/probe.hpp"

#include <gtest/gtest.h>
#include <SFML/Graphics.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using P = ParticleSimulationProbe;

std::string show(sf::Color c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ")";
}

double distance(sf::Color a, sf::Color b) {
    const double r = a.r - b.r;
    const double g = a.g - b.g;
    const double bl = a.b - b.b;
    return std::sqrt(r * r + g * g + bl * bl);
}

// Rec. 601 luma, the brightness a reader sees.
double brightness(sf::Color c) {
    return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
}

const float read_at[] = {-30.0f, 0.0f, 20.0f, 100.0f, 300.0f, 600.0f, 900.0f, 1500.0f, 3000.0f};

// Neighbours on the scale are clearly apart: at least 60 apart in RGB, where the plain heat
// view's 20 and 100 degrees (5, 0, 255) and (25, 0, 255) are 20 apart.
TEST(ThermalScale, TheTemperaturesItIsReadAtAreClearlyApart) {
    for (std::size_t i = 1; i < std::size(read_at); ++i) {
        const sf::Color cooler = thermal_color(read_at[i - 1]);
        const sf::Color warmer = thermal_color(read_at[i]);
        EXPECT_GE(distance(cooler, warmer), 60.0)
            << read_at[i - 1] << " " << show(cooler) << " against " << read_at[i] << " "
            << show(warmer);
    }
}

// Cold is blue, room temperature dark, then red, orange, yellow and white: what a thermal
// camera shows.
TEST(ThermalScale, RunsFromBlueThroughDarkToRedOrangeYellowAndWhite) {
    const sf::Color ice = thermal_color(-30.0f);
    EXPECT_GT(ice.b, 2 * std::max(ice.r, ice.g)) << show(ice);
    EXPECT_GT(ice.b, 180) << show(ice);
    const sf::Color room = thermal_color(20.0f);
    EXPECT_LT(std::max({room.r, room.g, room.b}), 40) << show(room);
    const sf::Color red = thermal_color(300.0f);
    EXPECT_GT(red.r, 3 * std::max(red.g, red.b)) << show(red);
    const sf::Color orange = thermal_color(600.0f);
    EXPECT_EQ(orange.r, 255);
    EXPECT_TRUE(orange.g > 60 && orange.g < 150 && orange.b < 40) << show(orange);
    const sf::Color yellow = thermal_color(1500.0f);
    EXPECT_TRUE(yellow.r > 240 && yellow.g > 210 && yellow.b < 120) << show(yellow);
    EXPECT_EQ(thermal_color(3000.0f), sf::Color::White);
    EXPECT_EQ(thermal_color(5000.0f), sf::Color::White);
}

// Brighter with every ten degrees above room temperature, never darker from one degree to the
// next, up to the end of the range; room temperature the darkest of the whole scale.
TEST(ThermalScale, BrightnessRisesWithTemperatureAboveRoomTemperature) {
    for (float t = 20.0f; t < 3000.0f; t += 10.0f) {
        ASSERT_GT(brightness(thermal_color(t + 10.0f)), brightness(thermal_color(t))) << t;
    }
    for (float t = 20.0f; t < 5010.0f; t += 1.0f) {
        ASSERT_GE(brightness(thermal_color(t + 1.0f)), brightness(thermal_color(t))) << t;
    }
    const double darkest = brightness(thermal_color(20.0f));
    for (float t = -300.0f; t < 5010.0f; t += 1.0f) {
        ASSERT_GE(brightness(thermal_color(t)), darkest) << t;
    }
}

// The table of whole degrees: a fraction takes the degree below, the ends hold beyond the range,
// NaN and the infinities too; the stops are where the scale says.
TEST(ThermalScale, ReadsWholeDegreesAndHoldsItsEnds) {
    std::size_t count = 0;
    const ThermalStop* stops = thermal_stops(count);
    for (std::size_t i = 0; i < count; ++i) {
        EXPECT_EQ(thermal_color(stops[i].temp), stops[i].color) << stops[i].temp;
    }
    EXPECT_EQ(thermal_color(99.99f), thermal_color(99.0f));
    EXPECT_NE(thermal_color(100.0f), thermal_color(99.0f));
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(thermal_color(inf), sf::Color::White);
    EXPECT_EQ(thermal_color(1e30f), sf::Color::White);
    EXPECT_EQ(thermal_color(-inf), stops[0].color);
    EXPECT_EQ(thermal_color(-1000.0f), stops[0].color);
    EXPECT_EQ(thermal_color(std::numeric_limits<float>::quiet_NaN()), stops[0].color);
}

std::uint32_t texel(sf::Color c) {
    return static_cast<std::uint32_t>(c.r) | static_cast<std::uint32_t>(c.g) << 8 |
           static_cast<std::uint32_t>(c.b) << 16 | static_cast<std::uint32_t>(c.a) << 24;
}

// A row's texels in each colouring: air keeps its own colour, every other cell takes its
// temperature's; the classic colouring is the one it always was.
TEST(ThermalScale, TexelsTakeTheScaleForEveryCellButAir) {
    std::vector<Particle> cells;
    for (int k = 0; k < 23; ++k) {
        Particle p;
        p.material = k % 4 == 1 ? MaterialID::Air : (k % 2 ? MaterialID::Water : MaterialID::Lava);
        p.temp = -300.0f + 260.0f * static_cast<float>(k);
        p.color = sf::Color(static_cast<sf::Uint8>(k), 50, 60, 200);
        cells.push_back(p);
    }
    std::vector<std::uint32_t> thermal(cells.size());
    std::vector<std::uint32_t> classic(cells.size());
    cell_texels(cells.data(), cells.size(), CellColoring::Thermal, thermal.data());
    cell_texels(cells.data(), cells.size(), CellColoring::Temperature, classic.data());
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const Particle& p = cells[k];
        const bool air = p.material == MaterialID::Air;
        EXPECT_EQ(thermal[k], texel(air ? p.color : thermal_color(p.temp))) << k;
        EXPECT_EQ(classic[k], texel(air ? p.color : temperature_color(p.temp))) << k;
    }
}

// The session's frame, read back from a real window: the player's heat view draws the grid in
// the thermal scale with its key below it; the plain run's draws the classic colours and no key.
class HeatViewFrame : public CatalogueTest {
protected:
    sf::Image frame_of(bool player, bool heat_view) {
        Session session(window, arial, ParticleSimulation(sf::Vector2i(64, 32)), std::nullopt,
                        false, true);
        session.player = player;
        session.heat_view = heat_view;
        for (std::size_t i = 0; i < std::size(read_at); ++i) {
            Particle& p = P::cell(session.sim, 2 + 3 * static_cast<int>(i), 4);
            p.material = MaterialID::Rock;
            p.temp = read_at[i];
        }
        session.mouse_pos = {620, 10};
        FrameDrawing frame(arial);
        frame.draw(session, 60);
        sf::Texture shown;
        shown.create(640, 360);
        shown.update(window);
        return shown.copyToImage();
    }
    static sf::Color cell_pixel(const sf::Image& image, std::size_t i) {
        // The middle of the cell's 8 by 8 square on the pitch of 9.
        return image.getPixel(static_cast<unsigned>((2 + 3 * i) * 9 + 4), 4 * 9 + 4);
    }

    sf::RenderWindow window{sf::VideoMode(640, 360), "heat_view_test"};
};

TEST_F(HeatViewFrame, ThePlayersHeatViewShowsTheScaleAndItsKey) {
    const sf::Image image = frame_of(true, true);
    for (std::size_t i = 0; i < std::size(read_at); ++i) {
        EXPECT_EQ(cell_pixel(image, i), thermal_color(read_at[i])) << read_at[i];
    }
    const HeatLegend legend(arial);
    const sf::FloatRect strip = legend.strip_bounds();
    const unsigned y = static_cast<unsigned>(strip.top + strip.height / 2);
    for (std::size_t i = 0; i < HeatLegend::mark_count; ++i) {
        const unsigned x = static_cast<unsigned>(legend.mark_x(i));
        EXPECT_EQ(image.getPixel(x, y), thermal_color(static_cast<float>(HeatLegend::marks[i])))
            << HeatLegend::marks[i];
        // Its figure is drawn: something lit in its box.
        const sf::FloatRect box = legend.figure_bounds(i);
        int lit = 0;
        for (unsigned py = static_cast<unsigned>(box.top); py < box.top + box.height; ++py) {
            for (unsigned px = static_cast<unsigned>(box.left); px < box.left + box.width; ++px) {
                const sf::Color c = image.getPixel(px, py);
                lit += c.r + c.g + c.b > 300;
            }
        }
        EXPECT_GT(lit, 3) << HeatLegend::marks[i];
    }
    // Off, the grid takes its own colours and the key goes.
    const sf::Image off = frame_of(true, false);
    EXPECT_EQ(off.getPixel(static_cast<unsigned>(legend.mark_x(4)), y), sf::Color::Black);
}

TEST_F(HeatViewFrame, ThePlainRunsHeatViewIsTheClassicColouringWithoutAKey) {
    const sf::Image image = frame_of(false, true);
    for (std::size_t i = 0; i < std::size(read_at); ++i) {
        EXPECT_EQ(cell_pixel(image, i), temperature_color(read_at[i])) << read_at[i];
    }
    const HeatLegend legend(arial);
    const sf::FloatRect box = legend.bounds();
    for (unsigned y = static_cast<unsigned>(box.top); y < box.top + box.height; ++y) {
        for (unsigned x = static_cast<unsigned>(box.left); x < box.left + box.width; ++x) {
            ASSERT_EQ(image.getPixel(x, y), sf::Color::Black) << x << ", " << y;
        }
    }
}

}  // namespace
