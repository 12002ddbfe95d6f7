#include "picture/cell_colors.hpp"
#include "picture/glow.hpp"
#include "picture/grid_picture.hpp"
#include "sand/particle_simulation.hpp"
#include "support/catalogue.hpp"
#include "support/material_world.hpp"
#include "support/per_cell_drawing.hpp"
#include "support/probe.hpp"

#include <gtest/gtest.h>
#include <SFML/Graphics.hpp>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace {

using P = ParticleSimulationProbe;

constexpr unsigned picture_w = 640;
constexpr unsigned picture_h = 360;
const sf::Color background(1, 2, 3, 255);

::testing::AssertionResult same_color(sf::Color actual, sf::Color expected) {
    if (actual == expected) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "got (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b) << ", "
           << int(actual.a) << "), expected (" << int(expected.r) << ", " << int(expected.g) << ", "
           << int(expected.b) << ", " << int(expected.a) << ")";
}

// Off-screen picture for the grid and a hidden window for the outline, whose drawing takes a
// window. Both are made once: creating GL contexts is the slow part of these tests.
class Drawing : public CatalogueTest {
protected:
    static void SetUpTestSuite() {
        CatalogueTest::SetUpTestSuite();
        texture = std::make_unique<sf::RenderTexture>();
        ASSERT_TRUE(texture->create(picture_w, picture_h));
        window = std::make_unique<sf::RenderWindow>(sf::VideoMode(picture_w, picture_h, 32),
                                                    "drawing_test", sf::Style::Default);
        window->setVisible(false);
        picture = std::make_unique<GridPicture>();
    }
    static void TearDownTestSuite() {
        picture.reset();
        window.reset();
        texture.reset();
    }

    // Through the fixture's picture, kept from draw to draw as the frame loop keeps its own.
    static sf::Image draw_grid(const ParticleSimulation& sim, bool use_temp_coloring) {
        texture->clear(background);
        sim.draw_sfml(*texture, use_temp_coloring, *picture);
        texture->display();
        return texture->getTexture().copyToImage();
    }

    // Through a picture made for the one call.
    static sf::Image draw_grid_once(const ParticleSimulation& sim, bool use_temp_coloring) {
        texture->clear(background);
        sim.draw_sfml(*texture, use_temp_coloring);
        texture->display();
        return texture->getTexture().copyToImage();
    }

    // What one square shape per cell gives: the pixels the batched draw must reproduce.
    static sf::Image draw_reference(const ParticleSimulation& sim, bool use_temp_coloring) {
        texture->clear(background);
        draw_grid_per_cell(sim, *texture, use_temp_coloring);
        texture->display();
        return texture->getTexture().copyToImage();
    }

    static sf::Image draw_outline(const ParticleSimulation& sim, int brush_size, sf::Vector2i pos) {
        window->clear(sf::Color(0, 0, 0, 255));
        sim.draw_brush_outline_sfml(*window, brush_size, pos);
        sf::Texture shot;
        shot.create(picture_w, picture_h);
        shot.update(*window);
        window->display();
        return shot.copyToImage();
    }

    static inline std::unique_ptr<sf::RenderTexture> texture;
    static inline std::unique_ptr<sf::RenderWindow> window;
    static inline std::unique_ptr<GridPicture> picture;

    ParticleSimulation sim{{64, 32}};
};

TEST_F(Drawing, EachCellIsAnEightPixelSquareOnANinePixelStrideAndGapsShowTheBackground) {
    for (int i = 0; i < 64; ++i) {
        for (int j = 0; j < 32; ++j) {
            P::cell(sim, i, j).color = sf::Color(i * 4, j * 8, 200, 255);
        }
    }
    const sf::Image image = draw_grid(sim, false);

    EXPECT_TRUE(same_color(image.getPixel(0, 0), sf::Color(0, 0, 200)));
    EXPECT_TRUE(same_color(image.getPixel(7, 7), sf::Color(0, 0, 200)));
    EXPECT_TRUE(same_color(image.getPixel(8, 0), background));
    EXPECT_TRUE(same_color(image.getPixel(0, 8), background));
    EXPECT_TRUE(same_color(image.getPixel(567, 279), sf::Color(252, 248, 200)));
    EXPECT_TRUE(same_color(image.getPixel(574, 286), sf::Color(252, 248, 200)));
    EXPECT_TRUE(same_color(image.getPixel(575, 286), background));
    EXPECT_TRUE(same_color(image.getPixel(574, 287), background));

    // Every pixel of the picture: a cell's stored colour inside its square, background elsewhere.
    const GridGeometry& geometry = sim.get_geometry();
    for (unsigned y = 0; y < picture_h; ++y) {
        for (unsigned x = 0; x < picture_w; ++x) {
            sf::Color expected = background;
            const sf::Vector2i position(static_cast<int>(x), static_cast<int>(y));
            const std::optional<sf::Vector2i> cell = geometry.cell_under(position);
            if (cell && geometry.square(*cell).contains(position)) {
                expected = sf::Color(cell->x * 4, cell->y * 8, 200, 255);
            }
            ASSERT_TRUE(same_color(image.getPixel(x, y), expected)) << "pixel " << x << "," << y;
        }
    }
}

// Every listed point of the scale, the bounds between bands, and the clamped ends.
struct TemperatureCase {
    float temp;
    sf::Color expected;
};
const std::vector<TemperatureCase> temperature_cases = {
    {-273.0f, {0, 0, 0}},
    {-136.5f, {37, 0, 65}},
    {0.0f, {75, 0, 130}},
    {1.0f, {0, 0, 255}},
    {20.0f, {5, 0, 255}},
    {500.0f, {127, 0, 255}},
    {1000.0f, {255, 0, 255}},
    {1000.5f, {255, 0, 0}},
    {1500.0f, {255, 127, 0}},
    {2000.0f, {255, 255, 0}},
    {2500.0f, {255, 255, 127}},
    {3000.0f, {255, 255, 255}},
    // Past the scale's ends the channels clamp rather than wrap round.
    {3000.5f, {255, 255, 255}},
    {3200.0f, {255, 255, 255}},
    {5000.0f, {255, 255, 255}},
    {-273.5f, {0, 0, 0}},
    {-400.0f, {0, 0, 0}},
    {-1000.0f, {0, 0, 0}},
};

TEST(TemperatureColor, FollowsTheScaleAndClampsBeyondIt) {
    for (const TemperatureCase& c : temperature_cases) {
        EXPECT_TRUE(same_color(temperature_color(c.temp), c.expected)) << "at " << c.temp;
    }
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(same_color(temperature_color(inf), sf::Color(255, 255, 255)));
    EXPECT_TRUE(same_color(temperature_color(-inf), sf::Color(0, 0, 0)));
}

// The texels of a row of cells, worked out four at a time, are the colours cell_color gives
// each cell: at every band's bounds and just beside them, beyond the scale, at the infinities and
// NaN, for air and for particles, and for rows of every length up to two blocks of four and more.
TEST(TemperatureColor, TexelsOfARowAreEachCellsColour) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> temps = {-inf,    -1e30f,  -273.0f, -273.5f, -0.0f,   0.0f,    1e-40f,
                                0.25f,   999.9f,  1000.0f, 1000.1f, 1999.9f, 2000.0f, 2000.1f,
                                2999.9f, 3000.0f, 3000.1f, 5000.0f, 1e30f,   inf,     nan};
    for (const TemperatureCase& c : temperature_cases) {
        temps.push_back(c.temp);
    }
    const auto texel = [](sf::Color c) {
        return static_cast<std::uint32_t>(c.r) | static_cast<std::uint32_t>(c.g) << 8 |
               static_cast<std::uint32_t>(c.b) << 16 | static_cast<std::uint32_t>(c.a) << 24;
    };
    std::vector<Particle> cells;
    for (std::size_t k = 0; k < temps.size(); ++k) {
        Particle p;
        // Air among them now and then, which keeps its own colour.
        p.material = k % 5 == 3 ? MaterialID::Air : MaterialID::Sand;
        p.temp = temps[k];
        p.color = sf::Color(static_cast<sf::Uint8>(k), 77, 200, static_cast<sf::Uint8>(255 - k));
        cells.push_back(p);
    }
    for (const bool use_temp_coloring : {true, false}) {
        for (std::size_t first = 0; first < 4; ++first) {
            for (std::size_t count = 0; first + count <= cells.size(); ++count) {
                std::vector<std::uint32_t> texels(count, 0);
                cell_texels(cells.data() + first, count, use_temp_coloring, texels.data());
                for (std::size_t k = 0; k < count; ++k) {
                    ASSERT_EQ(texels[k], texel(cell_color(cells[first + k], use_temp_coloring)))
                        << "cell " << first + k << " at " << cells[first + k].temp
                        << ", temperature colouring " << use_temp_coloring;
                }
            }
        }
    }
}

TEST(TemperatureColor, NeverWrapsAndNeverDarkensAsItHeats) {
    // A wrapped channel would drop from 255 to a small value somewhere above 3000 or jump up
    // below -273; within a band every channel only grows with the temperature.
    sf::Color previous = temperature_color(-2000.0f);
    for (float t = -2000.0f; t <= 6000.0f; t += 0.25f) {
        const sf::Color c = temperature_color(t);
        ASSERT_EQ(c.a, 255) << t;
        const bool band_jump = (t == 0.25f) || (t == 1000.25f);
        if (!band_jump) {
            ASSERT_GE(c.r, previous.r) << t;
            ASSERT_GE(c.g, previous.g) << t;
            ASSERT_GE(c.b, previous.b) << t;
        }
        previous = c;
    }
}

TEST_F(Drawing, TemperatureColouringPaintsNonAirCellsByTemperature) {
    // One cell per case, spread over columns; alternating materials shows that only the
    // temperature counts.
    const MaterialID kinds[] = {MaterialID::Sand, MaterialID::Water, MaterialID::Rock,
                                MaterialID::Lava};
    for (std::size_t k = 0; k < temperature_cases.size(); ++k) {
        const int x = static_cast<int>(k) * 3;
        place(sim, x, 5, kinds[k % 4], temperature_cases[k].temp);
        P::cell(sim, x, 5).color = sf::Color(9, 9, 9);
    }
    // Air keeps its own colour whatever its temperature.
    P::cell(sim, 2, 20).temp = 5000.0f;
    P::cell(sim, 2, 20).color = sf::Color(12, 34, 56);

    const sf::Image hot = draw_grid(sim, true);
    const sf::Image plain = draw_grid(sim, false);
    // A pixel in the middle of a cell's square.
    const auto inside = [&](int x, int y) {
        const sf::IntRect square = sim.get_geometry().square({x, y});
        return sf::Vector2u(static_cast<unsigned>(square.left + square.width / 2),
                            static_cast<unsigned>(square.top + square.height / 2));
    };
    for (std::size_t k = 0; k < temperature_cases.size(); ++k) {
        const sf::Vector2u px = inside(static_cast<int>(k) * 3, 5);
        EXPECT_TRUE(same_color(hot.getPixel(px.x, px.y), temperature_cases[k].expected))
            << "at " << temperature_cases[k].temp;
        EXPECT_TRUE(same_color(plain.getPixel(px.x, px.y), sf::Color(9, 9, 9)));
    }
    const sf::Vector2u air = inside(2, 20);
    EXPECT_TRUE(same_color(hot.getPixel(air.x, air.y), sf::Color(12, 34, 56)));
    EXPECT_TRUE(same_color(plain.getPixel(air.x, air.y), sf::Color(12, 34, 56)));
    // The untouched air cells keep their opaque black in both colourings.
    const sf::Vector2u untouched = inside(1, 0);
    EXPECT_TRUE(same_color(hot.getPixel(untouched.x, untouched.y), sf::Color(0, 0, 0)));
}

// Random materials, temperatures and colours in every cell, translucent colours among them:
// blending must come out the same as well.
void fill_randomly(ParticleSimulation& grid, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> channel(0, 255);
    std::uniform_int_distribution<int> material(0, static_cast<int>(MaterialID::COUNT) - 1);
    std::uniform_real_distribution<float> temp(-400.0f, 5200.0f);
    for (Particle& p : const_cast<std::vector<Particle>&>(P::cells(grid))) {
        p.material = static_cast<MaterialID>(material(rng));
        p.temp = temp(rng);
        p.color = sf::Color(channel(rng), channel(rng), channel(rng), channel(rng));
    }
}

// Every pitch from 9 down to 1, the limits, a grid too wide for one texture (drawn another way),
// and the program's grid again after them all: one picture follows each world in turn, and a
// picture made for one call draws the same.
TEST_F(Drawing, GridMatchesOneSquarePerCellPixelForPixel) {
    // Beyond the world area every pitch is 1 and cells touch, one texel each.
    const int too_wide = static_cast<int>(sf::Texture::getMaximumSize()) + 1;
    const sf::Vector2i sizes[] = {
        {64, 32},   {72, 36}, {82, 41}, {96, 48}, {115, 57}, {144, 72}, {192, 96},     {288, 144},
        {576, 288}, {7, 5},   {1, 1},   {576, 1}, {1, 288},  {100, 10}, {too_wide, 3}, {64, 32}};
    unsigned seed = 20240611;
    for (const sf::Vector2i size : sizes) {
        ParticleSimulation grid(size);
        fill_randomly(grid, seed++);
        for (const bool use_temp_coloring : {false, true}) {
            const sf::Image reference = draw_reference(grid, use_temp_coloring);
            const sf::Image kept = draw_grid(grid, use_temp_coloring);
            const sf::Image once = draw_grid_once(grid, use_temp_coloring);
            for (unsigned y = 0; y < picture_h; ++y) {
                for (unsigned x = 0; x < picture_w; ++x) {
                    ASSERT_TRUE(same_color(kept.getPixel(x, y), reference.getPixel(x, y)))
                        << "grid " << size.x << "x" << size.y << " pixel " << x << "," << y
                        << " temperature colouring " << use_temp_coloring;
                    ASSERT_TRUE(same_color(once.getPixel(x, y), reference.getPixel(x, y)))
                        << "grid " << size.x << "x" << size.y << " pixel " << x << "," << y
                        << " temperature colouring " << use_temp_coloring
                        << ", picture for one call";
                }
            }
        }
    }
}

// The red band of thickness 2 around (left, top, width, height), or nothing at all.
struct OutlineCase {
    const char* name;
    int brush_size;
    sf::Vector2i pos;
    std::optional<sf::IntRect> rect;
    sf::Vector2i world = {64, 32};
};

TEST_F(Drawing, BrushOutlineFramesTheBlockTheBrushCovers) {
    const std::vector<OutlineCase> cases = {
        {"size 5 in the open", 5, {100, 100}, sf::IntRect(81, 81, 44, 44)},
        {"size 1 is one cell", 1, {100, 100}, sf::IntRect(99, 99, 8, 8)},
        {"size 4 is the block of size 5", 4, {100, 100}, sf::IntRect(81, 81, 44, 44)},
        {"gap pixel belongs to the cell on its left", 1, {98, 98}, sf::IntRect(90, 90, 8, 8)},
        {"clipped at the top-left corner", 5, {0, 0}, sf::IntRect(0, 0, 26, 26)},
        {"clipped at the right edge", 5, {575, 10}, sf::IntRect(549, 0, 26, 35)},
        {"on the line right of the last column", 5, {576, 10}, sf::IntRect(558, 0, 17, 35)},
        {"on the line below the last row", 3, {10, 288}, sf::IntRect(0, 279, 26, 8)},
        {"bottom-right corner", 50, {576, 288}, sf::IntRect(351, 63, 224, 224)},
        {"size 1 on the right line covers no cell", 1, {576, 10}, std::nullopt},
        {"size 1 on the bottom line covers no cell", 1, {10, 288}, std::nullopt},
        {"past the right line", 5, {577, 10}, std::nullopt},
        {"past the bottom line", 5, {10, 289}, std::nullopt},
        {"far outside", 5, {1000, 1000}, std::nullopt},
        {"negative x", 5, {-1, 10}, std::nullopt},
        {"negative y", 5, {10, -1}, std::nullopt},
        // Smaller pitches: the frame follows the cells, the band stays 2 units wide.
        {"pitch 1, size 5", 5, {100, 100}, sf::IntRect(98, 98, 5, 5), {576, 288}},
        {"pitch 1, on the right line", 5, {576, 10}, sf::IntRect(574, 8, 2, 5), {576, 288}},
        {"pitch 1, past the bottom line", 5, {10, 289}, std::nullopt, {576, 288}},
        {"pitch 2, size 3", 3, {11, 11}, sf::IntRect(8, 8, 6, 6), {288, 144}},
        {"pitch 3, a gap pixel", 1, {5, 5}, sf::IntRect(3, 3, 2, 2), {192, 96}},
        {"pitch 3, clipped at the corner", 50, {0, 0}, sf::IntRect(0, 0, 77, 77), {192, 96}},
        {"one cell", 9, {100, 200}, sf::IntRect(0, 0, 287, 287), {1, 1}},
    };
    for (const OutlineCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ParticleSimulation world(c.world);
        const sf::Image image = draw_outline(world, c.brush_size, c.pos);
        for (unsigned y = 0; y < picture_h; ++y) {
            for (unsigned x = 0; x < picture_w; ++x) {
                bool red = false;
                if (c.rect) {
                    const int l = c.rect->left;
                    const int t = c.rect->top;
                    const int r = l + c.rect->width;
                    const int b = t + c.rect->height;
                    const int xi = static_cast<int>(x);
                    const int yi = static_cast<int>(y);
                    const bool in_outer = xi >= l - 2 && xi < r + 2 && yi >= t - 2 && yi < b + 2;
                    const bool in_inner = xi >= l && xi < r && yi >= t && yi < b;
                    red = in_outer && !in_inner;
                }
                const sf::Color expected = red ? sf::Color(255, 0, 0) : sf::Color(0, 0, 0);
                ASSERT_TRUE(same_color(image.getPixel(x, y), expected))
                    << "pixel " << x << "," << y;
            }
        }
    }
    // The worked example's band, spelled out: x and y from 79 to 126.
    const sf::Image image = draw_outline(sim, 5, {100, 100});
    EXPECT_TRUE(same_color(image.getPixel(79, 100), sf::Color(255, 0, 0)));
    EXPECT_TRUE(same_color(image.getPixel(126, 100), sf::Color(255, 0, 0)));
    EXPECT_TRUE(same_color(image.getPixel(100, 79), sf::Color(255, 0, 0)));
    EXPECT_TRUE(same_color(image.getPixel(100, 126), sf::Color(255, 0, 0)));
    EXPECT_TRUE(same_color(image.getPixel(78, 100), sf::Color(0, 0, 0)));
    EXPECT_TRUE(same_color(image.getPixel(127, 100), sf::Color(0, 0, 0)));
}

TEST_F(Drawing, BrushOutlineLeavesTheCellsInsideVisible) {
    place(sim, 11, 11, MaterialID::Sand);
    P::cell(sim, 11, 11).color = sf::Color(200, 180, 10);
    window->clear(sf::Color(0, 0, 0, 255));
    sim.draw_sfml(*window, false);
    sim.draw_brush_outline_sfml(*window, 1, {100, 100});
    sf::Texture shot;
    shot.create(picture_w, picture_h);
    shot.update(*window);
    window->display();
    const sf::Image image = shot.copyToImage();
    for (unsigned y = 99; y < 107; ++y) {
        for (unsigned x = 99; x < 107; ++x) {
            ASSERT_TRUE(same_color(image.getPixel(x, y), sf::Color(200, 180, 10))) << x << "," << y;
        }
    }
    EXPECT_TRUE(same_color(image.getPixel(98, 100), sf::Color(255, 0, 0)));
    EXPECT_TRUE(same_color(image.getPixel(107, 100), sf::Color(255, 0, 0)));
}

// A lamp is drawn in its glow while its state says it is sparked, and in its own colour
// otherwise; drawing leaves the state as it was.
TEST(GlowDrawing, ALampGlowsWhileSparked) {
    const Catalogue& catalogue = material_world::catalogue();
    const MaterialID lamp = material_world::id("lamp");
    const MaterialTraits& traits = catalogue.traits_of(lamp);
    Particle cells[3] = {};
    for (Particle& p : cells) {
        p.material = lamp;
        p.color = catalogue.material(lamp).base_color;
    }
    cells[1].state = spark_top_bit | 5;
    cells[2].state = 5;
    std::uint32_t texels[3] = {1, 2, 3};
    put_glows(cells, 3, catalogue, texels);
    const sf::Color glow(traits.glow_color.r, traits.glow_color.g, traits.glow_color.b, 255);
    EXPECT_EQ(glow_of(cells[1], catalogue), glow);
    EXPECT_EQ(glow_of(cells[0], catalogue), std::nullopt);
    EXPECT_EQ(glow_of(cells[2], catalogue), std::nullopt);
    EXPECT_EQ(texels[0], 1u);
    EXPECT_EQ(texels[2], 3u);
    EXPECT_EQ(
        sf::Color(static_cast<sf::Uint8>(texels[1]), static_cast<sf::Uint8>(texels[1] >> 8),
                  static_cast<sf::Uint8>(texels[1] >> 16), static_cast<sf::Uint8>(texels[1] >> 24)),
        glow);
    EXPECT_EQ(cells[1].state, spark_top_bit | 5);
    // The built-in catalogue has nothing that glows: its texels are left alone.
    std::uint32_t plain[1] = {7};
    put_glows(cells, 1, *builtin_catalogue(), plain);
    EXPECT_EQ(plain[0], 7u);
}

}  // namespace
