#include "ui/sidebar.hpp"
#include "ui/palette.hpp"

#include <gtest/gtest.h>
#include <SFML/Graphics.hpp>

#include <algorithm>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using M = MaterialID;
using V = sf::Vector2i;

constexpr int square_size = 32;
constexpr int padding = 8;

// The shell's palette.
const std::vector<M> palette_ids = {M::Sand, M::Rock, M::Water, M::Steam};
const std::vector<sf::Color> palette_colors = {
    {255, 255, 0, 255}, {128, 128, 128, 255}, {0, 128, 255, 255}, {0, 255, 0, 255}};

sf::Image snapshot(sf::RenderWindow& window) {
    sf::Texture shot;
    shot.create(window.getSize().x, window.getSize().y);
    shot.update(window);
    window.display();
    return shot.copyToImage();
}

sf::Image draw(const Sidebar& bar, sf::RenderWindow& window) {
    window.clear(sf::Color(0, 0, 0, 255));
    bar.draw_sfml(window, square_size, padding);
    return snapshot(window);
}

void fill(sf::Image& image, int left, int top, int width, int height, sf::Color color) {
    const int w = static_cast<int>(image.getSize().x);
    const int h = static_cast<int>(image.getSize().y);
    for (int y = std::max(top, 0); y < std::min(top + height, h); ++y) {
        for (int x = std::max(left, 0); x < std::min(left + width, w); ++x) {
            image.setPixel(static_cast<unsigned>(x), static_cast<unsigned>(y), color);
        }
    }
}

// The palette's squares at the given corners over black, with the white three-pixel band around
// the selected one.
sf::Image expected_image(sf::Vector2u size, const std::vector<V>& squares, int selected = -1) {
    sf::Image image;
    image.create(size.x, size.y, sf::Color(0, 0, 0, 255));
    for (std::size_t i = 0; i < squares.size(); ++i) {
        const V s = squares[i];
        if (static_cast<int>(i) == selected) {
            fill(image, s.x - 3, s.y - 3, square_size + 6, square_size + 6, sf::Color::White);
        }
        fill(image, s.x, s.y, square_size, square_size, palette_colors[i]);
    }
    return image;
}

::testing::AssertionResult same_image(const sf::Image& actual, const sf::Image& expected) {
    if (actual.getSize() != expected.getSize()) {
        return ::testing::AssertionFailure() << "sizes differ";
    }
    for (unsigned y = 0; y < actual.getSize().y; ++y) {
        for (unsigned x = 0; x < actual.getSize().x; ++x) {
            const sf::Color a = actual.getPixel(x, y);
            const sf::Color e = expected.getPixel(x, y);
            if (a != e) {
                return ::testing::AssertionFailure()
                       << "pixel " << x << "," << y << " is (" << int(a.r) << ", " << int(a.g)
                       << ", " << int(a.b) << "), expected (" << int(e.r) << ", " << int(e.g)
                       << ", " << int(e.b) << ")";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// One hidden 640 by 360 window with its default view, the program's picture size, shared by the
// tests. It also stays open while a test opens a window of another size: when a program's last
// window closes, its X connection goes, and an Xvfb that resets on its last client drops the next
// connection made during that reset.
class SidebarTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        window = std::make_unique<sf::RenderWindow>(sf::VideoMode(640, 360, 32), "sidebar_test",
                                                    sf::Style::Default);
        window->setVisible(false);
    }
    static void TearDownTestSuite() { window.reset(); }

    static inline std::unique_ptr<sf::RenderWindow> window;
};

struct LayoutCase {
    std::string alignment;
    std::vector<V> squares;
};

const std::vector<V> right_squares = {{600, 104}, {600, 144}, {600, 184}, {600, 224}};

TEST_F(SidebarTest, LaysOutTheSquaresAlongTheChosenEdgeAndHitsExactlyThem) {
    const std::vector<LayoutCase> cases = {
        {"right", right_squares},
        {"left", {{8, 104}, {8, 144}, {8, 184}, {8, 224}}},
        {"top", {{244, 8}, {284, 8}, {324, 8}, {364, 8}}},
        {"bottom", {{244, 320}, {284, 320}, {324, 320}, {364, 320}}},
        // Any other word is laid out as the usual right-hand bar.
        {"middle", right_squares},
        {"Right", right_squares},
        {"", right_squares},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE("alignment \"" + c.alignment + "\"");
        Sidebar bar(palette_ids, palette_colors, c.alignment);
        EXPECT_TRUE(same_image(draw(bar, *window), expected_image({640, 360}, c.squares)));

        for (std::size_t i = 0; i < c.squares.size(); ++i) {
            const V s = c.squares[i];
            bar.handle_click(s, *window, square_size, padding);
            EXPECT_EQ(bar.get_selected_of_index(), palette_ids[i]) << "top-left of " << i;
            bar.handle_click(s + V(31, 31), *window, square_size, padding);
            EXPECT_EQ(bar.get_selected_of_index(), palette_ids[i]) << "bottom-right of " << i;
            // Just outside each side (padding or beyond): a miss keeps the selection.
            for (const V miss : {V(-1, 0), V(32, 0), V(0, -1), V(0, 32)}) {
                bar.handle_click(s + miss, *window, square_size, padding);
                EXPECT_EQ(bar.get_selected_of_index(), palette_ids[i])
                    << "miss " << miss.x << "," << miss.y << " beside " << i;
            }
        }
    }
}

TEST_F(SidebarTest, ClicksOnTheShellsPaletteSelectOrKeepTheSelection) {
    Sidebar bar(palette_ids, palette_colors);
    // Nothing is picked yet, so painting paints air.
    EXPECT_EQ(bar.get_selected_of_index(), M::Air);

    struct Click {
        V pos;
        M selected_after;
    };
    const std::vector<Click> clicks = {
        {{632, 135}, M::Air},  // a miss before any hit leaves nothing selected
        {{600, 104}, M::Sand}, {{600, 224}, M::Steam}, {{615, 140}, M::Steam},
        {{631, 135}, M::Sand}, {{632, 135}, M::Sand},  {{0, 0}, M::Sand},
        {{-5, 400}, M::Sand},  {{600, 184}, M::Water}, {{631, 175}, M::Rock},
    };
    for (const Click& c : clicks) {
        bar.handle_click(c.pos, *window, square_size, padding);
        EXPECT_EQ(bar.get_selected_of_index(), c.selected_after) << c.pos.x << "," << c.pos.y;
    }
}

TEST_F(SidebarTest, TheSelectedSquareGetsAWhiteBandJustOutsideIt) {
    Sidebar bar(palette_ids, palette_colors);
    bar.handle_click({600, 104}, *window, square_size, padding);
    const sf::Image image = draw(bar, *window);
    EXPECT_TRUE(same_image(image, expected_image({640, 360}, right_squares, 0)));
    // The band's extent, spelled out: x 597 to 634, y 101 to 138.
    EXPECT_EQ(image.getPixel(597, 101), sf::Color::White);
    EXPECT_EQ(image.getPixel(634, 138), sf::Color::White);
    EXPECT_EQ(image.getPixel(596, 120), sf::Color::Black);
    EXPECT_EQ(image.getPixel(635, 120), sf::Color::Black);
    EXPECT_EQ(image.getPixel(615, 139), sf::Color::Black);

    // The band follows the selection, also along a horizontal bar.
    const std::vector<V> top_squares = {{244, 8}, {284, 8}, {324, 8}, {364, 8}};
    Sidebar top(palette_ids, palette_colors, "top");
    top.handle_click({324, 8}, *window, square_size, padding);
    EXPECT_TRUE(same_image(draw(top, *window), expected_image({640, 360}, top_squares, 2)));
}

TEST_F(SidebarTest, ListsOfDifferentLengthsLeaveAnEmptyBarAndSayWhy) {
    struct Mismatch {
        std::vector<M> ids;
        std::vector<sf::Color> colors;
    };
    const std::vector<Mismatch> cases = {
        {palette_ids, {palette_colors.begin(), palette_colors.end() - 1}},
        {{M::Sand}, palette_colors},
        {{}, {sf::Color::Red}},
    };
    for (const Mismatch& c : cases) {
        std::ostringstream captured;
        std::streambuf* const original = std::cerr.rdbuf(captured.rdbuf());
        Sidebar bar(c.ids, c.colors);
        std::cerr.rdbuf(original);
        // Exactly the message, without a line end.
        EXPECT_EQ(captured.str(), "elements and colors provided do not match");

        EXPECT_TRUE(same_image(draw(bar, *window), expected_image({640, 360}, {})));
        for (const V pos : right_squares) {
            bar.handle_click(pos, *window, square_size, padding);
            EXPECT_EQ(bar.get_selected_of_index(), M::Air);
        }
    }

    std::ostringstream captured;
    std::streambuf* const original = std::cerr.rdbuf(captured.rdbuf());
    Sidebar fine(palette_ids, palette_colors);
    std::cerr.rdbuf(original);
    EXPECT_EQ(captured.str(), "");
}

TEST_F(SidebarTest, ABarLongerThanTheWindowOverhangsBothEndsEqually) {
    sf::RenderWindow window(sf::VideoMode(640, 100, 32), "sidebar_test", sf::Style::Default);
    window.setVisible(false);
    Sidebar bar(palette_ids, palette_colors);
    // y = (100 - 168) / 2 = -34, truncated toward zero; the first square starts 8 lower.
    const std::vector<V> squares = {{600, -26}, {600, 14}, {600, 54}, {600, 94}};
    EXPECT_TRUE(same_image(draw(bar, window), expected_image({640, 100}, squares)));
    bar.handle_click({600, -26}, window, square_size, padding);
    EXPECT_EQ(bar.get_selected_of_index(), M::Sand);
    bar.handle_click({600, -27}, window, square_size, padding);
    EXPECT_EQ(bar.get_selected_of_index(), M::Sand);
    bar.handle_click({610, 99}, window, square_size, padding);
    EXPECT_EQ(bar.get_selected_of_index(), M::Steam);
}

TEST_F(SidebarTest, LaysOutInTheViewsUnitsSoItStaysOnTheScaledPicture) {
    // A window twice the picture's size showing the 640 by 360 picture at double scale.
    sf::RenderWindow window(sf::VideoMode(1280, 720, 32), "sidebar_test", sf::Style::Default);
    window.setVisible(false);
    window.setView(sf::View(sf::FloatRect(0.0f, 0.0f, 640.0f, 360.0f)));
    Sidebar bar(palette_ids, palette_colors);
    bar.handle_click({600, 104}, window, square_size, padding);
    EXPECT_EQ(bar.get_selected_of_index(), M::Sand);
    // Window pixels of the Steam square are no picture position on the bar.
    bar.handle_click({1200, 448}, window, square_size, padding);
    EXPECT_EQ(bar.get_selected_of_index(), M::Sand);
    bar.handle_click({600, 224}, window, square_size, padding);
    EXPECT_EQ(bar.get_selected_of_index(), M::Steam);

    // The picture at 640 by 360, every pixel doubled.
    const sf::Image small = expected_image({640, 360}, right_squares, 3);
    sf::Image expected;
    expected.create(1280, 720);
    for (unsigned y = 0; y < 720; ++y) {
        for (unsigned x = 0; x < 1280; ++x) {
            expected.setPixel(x, y, small.getPixel(x / 2, y / 2));
        }
    }
    EXPECT_TRUE(same_image(draw(bar, window), expected));
}

}  // namespace

namespace {

// The program's bar: the classic four as they always were, and all eight when asked to, in
// squares of the same size and spacing, centred on the right edge as before.
TEST_F(SidebarTest, TheProgramsBarShowsFourOfItsEightSquaresAndAllEightKeepingTheSelection) {
    Sidebar bar = make_palette();
    EXPECT_TRUE(same_image(draw(bar, *window), expected_image({640, 360}, right_squares)));

    const std::vector<sf::Color> eight_colors = {
        {255, 255, 0, 255}, {128, 128, 128, 255}, {0, 128, 255, 255},   {0, 255, 0, 255},
        {255, 115, 0, 255}, {131, 206, 255, 255}, {207, 255, 245, 255}, {255, 188, 79, 255}};
    const std::vector<M> eight_ids = {M::Sand, M::Rock, M::Water, M::Steam,
                                      M::Lava, M::Ice,  M::Glass, M::MoltenGlass};
    std::vector<V> eight_squares;
    for (int i = 0; i < 8; ++i) {
        eight_squares.push_back({600, 24 + 40 * i});
    }
    // No two squares alike.
    for (std::size_t i = 0; i < eight_colors.size(); ++i) {
        for (std::size_t j = i + 1; j < eight_colors.size(); ++j) {
            EXPECT_NE(eight_colors[i], eight_colors[j]);
        }
    }

    bar.handle_click({615, 160}, *window, square_size, padding);  // rock, in the four
    ASSERT_EQ(bar.get_selected_of_index(), M::Rock);
    bar.show_first(bar.option_count());
    sf::Image image = draw(bar, *window);
    sf::Image expected = expected_image({640, 360}, {}, -1);
    for (std::size_t i = 0; i < eight_squares.size(); ++i) {
        const V s = eight_squares[i];
        if (i == 1) {
            fill(expected, s.x - 3, s.y - 3, square_size + 6, square_size + 6, sf::Color::White);
        }
        fill(expected, s.x, s.y, square_size, square_size, eight_colors[i]);
    }
    EXPECT_TRUE(same_image(image, expected));
    EXPECT_EQ(bar.get_selected_of_index(), M::Rock);

    for (std::size_t i = 0; i < eight_squares.size(); ++i) {
        bar.handle_click(eight_squares[i] + V(16, 16), *window, square_size, padding);
        EXPECT_EQ(bar.get_selected_of_index(), eight_ids[i]) << "square " << i;
    }

    // Back to four with molten glass selected: it stays selected, and no square has a band.
    bar.show_first(classic_palette_size);
    EXPECT_EQ(bar.get_selected_of_index(), M::MoltenGlass);
    EXPECT_TRUE(same_image(draw(bar, *window), expected_image({640, 360}, right_squares)));
    // The hidden squares take no clicks: where lava's square was, nothing is hit.
    bar.handle_click({615, 200}, *window, square_size, padding);
    EXPECT_EQ(bar.get_selected_of_index(), M::Water);
    bar.handle_click(eight_squares[4] + V(16, 16), *window, square_size, padding);
    EXPECT_EQ(bar.get_selected_of_index(), M::Water);
}

TEST_F(SidebarTest, SelectingAnyMaterialKeepsItWithABandOnlyOnItsOwnSquare) {
    Sidebar bar = make_palette();
    const M cases[] = {M::Steam, M::Lava,  M::Sand,      M::MoltenGlass, M::Ice,
                       M::Air,   M::Glass, M::SaltWater, M::Cloner};
    for (const M material : cases) {
        bar.select(material);
        EXPECT_EQ(bar.get_selected_of_index(), material);
    }
    // A material without a square is selected without a band, as air is.
    bar.select(M::Rock);
    bar.select(M::Wood);
    EXPECT_EQ(bar.get_selected_of_index(), M::Wood);
    EXPECT_TRUE(same_image(draw(bar, *window), expected_image({640, 360}, right_squares)));
    bar.select(M::Air);
    EXPECT_TRUE(same_image(draw(bar, *window), expected_image({640, 360}, right_squares)));
}

}  // namespace
