#include "viewport/viewport.hpp"

#include "app/command_line.hpp"
#include "geometry/grid_geometry.hpp"

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/System/Clock.hpp>
#include <SFML/Window/Event.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using V = sf::Vector2i;
using U = sf::Vector2u;

const sf::Vector2f base(640.0f, 360.0f);

// One real window for the suite; each test resizes it to the sizes it needs.
class Viewport : public ::testing::Test {
protected:
    static inline std::unique_ptr<sf::RenderWindow> window;

    static void SetUpTestSuite() {
        window = std::make_unique<sf::RenderWindow>(sf::VideoMode(640, 360, 32), "viewport test",
                                                    sf::Style::Default);
    }
    static void TearDownTestSuite() { window.reset(); }

    // The window only settles at a new size once the server has reported it: an older report
    // still queued would otherwise set the size back when the events are next drained.
    static ::testing::AssertionResult resize_to(U size) {
        if (window->getSize() == size) {
            return ::testing::AssertionSuccess();
        }
        window->setSize(size);
        const sf::Clock clock;
        sf::Event event;
        while (clock.getElapsedTime().asSeconds() < 5.0f) {
            while (window->pollEvent(event)) {
                if (event.type == sf::Event::Resized && event.size.width == size.x &&
                    event.size.height == size.y && window->getSize() == size) {
                    return ::testing::AssertionSuccess();
                }
            }
        }
        return ::testing::AssertionFailure()
               << "window did not reach " << size.x << "x" << size.y << " within 5 seconds";
    }

    static void letterbox(U size) {
        sf::View view;
        ASSERT_TRUE(resize_to(size));
        edit_viewport(*window, view, base);
    }
};

struct LetterboxCase {
    U window;
    sf::FloatRect viewport;
};

TEST_F(Viewport, LetterboxesAtTheLargestWholeMagnificationAndFollowsResizes) {
    static const std::vector<LetterboxCase> cases = {
        {{640, 360}, {0.0f, 0.0f, 1.0f, 1.0f}},
        {{1280, 720}, {0.0f, 0.0f, 1.0f, 1.0f}},
        {{1000, 600}, {0.18f, 0.2f, 0.64f, 0.6f}},
        {{800, 600}, {0.1f, 0.2f, 0.8f, 0.6f}},
        {{1366, 768}, {43.0f / 1366.0f, 0.03125f, 1280.0f / 1366.0f, 0.9375f}},
        {{320, 360}, {0.0f, 0.25f, 1.0f, 0.5f}},
        {{1920, 1080}, {0.0f, 0.0f, 1.0f, 1.0f}},
        // Just short of a multiple: the magnification is floored, not rounded.
        {{1279, 720}, {639.0f / 2558.0f, 0.25f, 640.0f / 1279.0f, 0.5f}},
    };
    // One view through every size, as the program keeps one view across resizes; it starts far
    // from any answer so that nothing is left over from its defaults.
    sf::View view(sf::FloatRect(17.0f, 23.0f, 50.0f, 70.0f));
    view.setViewport(sf::FloatRect(0.3f, 0.4f, 0.1f, 0.2f));
    for (const LetterboxCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.x << "x" << c.window.y);
        ASSERT_TRUE(resize_to(c.window));
        edit_viewport(*window, view, base);
        const sf::View* const shown_views[] = {&view, &window->getView()};
        for (const sf::View* shown : shown_views) {
            const sf::FloatRect vp = shown->getViewport();
            EXPECT_NEAR(vp.left, c.viewport.left, 1e-5);
            EXPECT_NEAR(vp.top, c.viewport.top, 1e-5);
            EXPECT_NEAR(vp.width, c.viewport.width, 1e-5);
            EXPECT_NEAR(vp.height, c.viewport.height, 1e-5);
            EXPECT_EQ(shown->getSize(), base);
            EXPECT_EQ(shown->getCenter(), sf::Vector2f(320.0f, 180.0f));
            EXPECT_EQ(shown->getRotation(), 0.0f);
        }
    }
}

TEST(CalculateScale, IsTheWholeMagnificationOfTheSmallerDirection) {
    static const std::vector<std::pair<U, unsigned>> cases = {
        {{1920, 1080}, 3u}, {{1000, 600}, 1u}, {{639, 360}, 0u},  {{640, 359}, 0u},
        {{640, 360}, 1u},   {{1366, 768}, 2u}, {{3000, 720}, 2u},
    };
    for (const auto& [size, scale] : cases) {
        EXPECT_EQ(calculate_scale(size), scale) << size.x << "x" << size.y;
    }
}

TEST_F(Viewport, PointerAtTheBaseSizeMapsToItself) {
    ASSERT_NO_FATAL_FAILURE(letterbox({640, 360}));
    EXPECT_EQ(map_pointer_to_picture(*window, {-5, -8}), V(-5, -8));
    // Every position in and well around the picture, negative ones included.
    for (int y = -40; y < 400; ++y) {
        for (int x = -40; x < 680; ++x) {
            ASSERT_EQ(map_pointer_to_picture(*window, {x, y}), V(x, y)) << x << "," << y;
        }
    }
    EXPECT_EQ(map_pointer_to_picture(*window, {-700, -332}), V(-700, -332));
    EXPECT_EQ(map_pointer_to_picture(*window, {1500, 900}), V(1500, 900));
}

TEST_F(Viewport, PointerInAMagnifiedWindowLandsInTheCellDrawnUnderIt) {
    ASSERT_NO_FATAL_FAILURE(letterbox({1280, 720}));
    // Cell (11, 11) is the 8-unit square at picture (99, 99), drawn at window pixels 198 ... 213.
    EXPECT_EQ(map_pointer_to_picture(*window, {206, 206}), V(103, 103));
    for (int y = 198; y < 214; ++y) {
        for (int x = 198; x < 214; ++x) {
            const V picture = map_pointer_to_picture(*window, {x, y});
            ASSERT_EQ(picture, V(x / 2, y / 2)) << x << "," << y;
            ASSERT_EQ(GridGeometry(default_world_size).cell_under(picture), V(11, 11));
        }
    }
}

TEST_F(Viewport, PointerMappingAccountsForTheBarsAndFractionalScales) {
    struct Case {
        U window;
        V pixel;
        V picture;
    };
    static const std::vector<Case> cases = {
        // Bars of 180 and 120 pixels at magnification 1.
        {{1000, 600}, {180, 120}, {0, 0}},
        {{1000, 600}, {819, 479}, {639, 359}},
        {{1000, 600}, {179, 119}, {-1, -1}},
        {{1000, 600}, {0, 0}, {-180, -120}},
        // Halved picture under a 90-pixel bar: each window pixel covers two picture units.
        {{320, 360}, {0, 90}, {0, 0}},
        {{320, 360}, {1, 91}, {2, 2}},
        {{320, 360}, {160, 180}, {320, 180}},
        {{320, 360}, {319, 269}, {638, 358}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.x << "x" << c.window.y << " pixel " << c.pixel.x
                                        << "," << c.pixel.y);
        ASSERT_NO_FATAL_FAILURE(letterbox(c.window));
        EXPECT_EQ(map_pointer_to_picture(*window, c.pixel), c.picture);
    }
}

TEST_F(Viewport, PointerMappingAgreesWithTheLibraryForAnyView) {
    ASSERT_TRUE(resize_to({800, 600}));
    sf::View view(sf::Vector2f(100.0f, -40.0f), sf::Vector2f(300.0f, 200.0f));
    view.setViewport(sf::FloatRect(0.1f, 0.25f, 0.5f, 0.5f));
    view.setRotation(30.0f);
    window->setView(view);
    for (const V pixel : {V(0, 0), V(123, 456), V(799, 599), V(-50, 700), V(400, 300)}) {
        const sf::Vector2f expected = window->mapPixelToCoords(pixel);
        const V mapped = map_pointer_to_picture(*window, pixel);
        // Within a unit: the library's single precision may land on the other side of a whole
        // number.
        EXPECT_LE(std::abs(mapped.x - static_cast<int>(expected.x)), 1)
            << pixel.x << "," << pixel.y;
        EXPECT_LE(std::abs(mapped.y - static_cast<int>(expected.y)), 1)
            << pixel.x << "," << pixel.y;
    }
}

}  // namespace
