// A screenshot written a band of rows at a time: the file holds the same pixels as the picture
// written whole, the writer never asks for more rows than a band holds, and a picture drawn or
// read back band by band is the one drawn or read back whole.
#include "screenshot/png_bands.hpp"
#include "screenshot/screenshot.hpp"
#include "viewport/viewport.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/View.hpp>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

sf::Image noise(unsigned width, unsigned height) {
    sf::Image image;
    image.create(width, height);
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            const unsigned v = (x * 7919u + y * 104729u) * 2654435761u;
            image.setPixel(x, y, sf::Color(v >> 24, v >> 16, v >> 8, v));
        }
    }
    return image;
}

// The pixels of the PNG `picture` makes, or an empty image when it makes none.
sf::Image written(const BandedPicture& picture) {
    char name[] = "/tmp/png_bands_test-XXXXXX.png";
    const int fd = ::mkstemps(name, 4);
    EXPECT_GE(fd, 0);
    const std::string error = write_png_bands(fd, picture);
    ::close(fd);
    sf::Image back;
    if (error.empty()) {
        EXPECT_TRUE(back.loadFromFile(name));
    }
    std::remove(name);
    return back;
}

void expect_same_pixels(const sf::Image& got, const sf::Image& want, const std::string& what) {
    ASSERT_EQ(got.getSize(), want.getSize()) << what;
    const std::size_t bytes = std::size_t{want.getSize().x} * want.getSize().y * 4;
    const std::uint8_t* a = got.getPixelsPtr();
    const std::uint8_t* b = want.getPixelsPtr();
    for (std::size_t i = 0; i < bytes; ++i) {
        if (a[i] != b[i]) {
            const std::size_t pixel = i / 4;
            FAIL() << what << ": first difference at (" << pixel % want.getSize().x << ", "
                   << pixel / want.getSize().x << ")";
        }
    }
}

TEST(PngBands, ABandHoldsWhatFitsInItsBytesAndAtLeastOneRow) {
    EXPECT_EQ(band_rows(640, screenshot_band_bytes), screenshot_band_bytes / (640 * 4));
    // The 16000 by 9000 window's picture takes 576 MB whole; a band holds no more than its bytes.
    const unsigned rows = band_rows(16000, screenshot_band_bytes);
    EXPECT_LE(std::size_t{rows} * 16000 * 4, screenshot_band_bytes);
    EXPECT_GT(std::size_t{rows + 1} * 16000 * 4, screenshot_band_bytes);
    EXPECT_LT(rows, 9000u);
    EXPECT_EQ(band_rows(1u << 30, screenshot_band_bytes), 1u);
    EXPECT_EQ(band_rows(4, 1), 1u);
}

// Bands that divide the height and bands that leave a short last one: the same pixels as one
// band of the whole, and never more rows asked for than a band holds, each row once, in order.
TEST(PngBands, APictureWrittenInBandsHasThePixelsOfOneWrittenWhole) {
    const sf::Image image = noise(37, 23);
    const sf::Image whole = written(image_bands(image));
    expect_same_pixels(whole, image, "whole");
    for (const unsigned rows_per_band : {1u, 5u, 22u, 23u, 100u}) {
        BandedPicture bands = image_bands(image);
        bands.rows_per_band = rows_per_band;
        unsigned next = 0;
        const auto read_whole = bands.read;
        bands.read = [&](unsigned first, unsigned rows, std::uint8_t* pixels) {
            EXPECT_EQ(first, next);
            EXPECT_LE(rows, rows_per_band);
            next = first + rows;
            return read_whole(first, rows, pixels);
        };
        expect_same_pixels(written(bands), whole, std::to_string(rows_per_band) + " a band");
        EXPECT_EQ(next, 23u);
    }
}

TEST(PngBands, APictureThatCannotBeReadOrWrittenSaysSo) {
    BandedPicture failing = image_bands(noise(8, 8));
    failing.rows_per_band = 2;
    failing.read = [](unsigned first, unsigned, std::uint8_t*) { return first < 4; };
    const int fd = ::open("/dev/null", O_WRONLY);
    EXPECT_EQ(write_png_bands(fd, failing), "the picture could not be read back");
    ::close(fd);
    EXPECT_EQ(write_png_bands(-1, image_bands(noise(8, 8))), "Bad file descriptor");
    EXPECT_EQ(write_png_bands(-1, BandedPicture{}), "the picture is empty");
}

// F2's world and Shift+F2's window, drawn and read back in bands of a few rows, at a whole and at
// a fractional scale: the pixels of the picture taken whole.
TEST(PngBands, TheWindowAndTheWorldTakenInBandsAreThePicturesTakenWhole) {
    sf::RenderWindow window(sf::VideoMode(640, 360), "png_bands_test");
    const sf::FloatRect world(0.0f, 0.0f, 576.0f, 288.0f);
    const auto draw = [](sf::RenderTarget& target) {
        sf::RectangleShape square({4.0f, 3.0f});
        for (int i = 0; i < 200; ++i) {
            square.setPosition(static_cast<float>(i * 37 % 570) + 0.25f * static_cast<float>(i % 4),
                               static_cast<float>(i * 53 % 285) + 0.3f * static_cast<float>(i % 3));
            square.setFillColor(sf::Color(static_cast<sf::Uint8>(i), 255 - i, 90));
            target.draw(square);
        }
    };
    for (const sf::Vector2u size : {sf::Vector2u(1280, 720), sf::Vector2u(1000, 563)}) {
        window.setSize(size);
        sf::View view;
        edit_viewport(window, view, {640.0f, 360.0f});
        const sf::Image whole = capture_area(window, world, draw);
        ASSERT_GT(whole.getSize().y, 40u);
        const std::size_t band_bytes = std::size_t{whole.getSize().x} * 4 * 13;
        const BandedPicture bands = area_bands(window, world, draw, band_bytes);
        EXPECT_EQ(bands.rows_per_band, 13u);
        expect_same_pixels(written(bands), whole, "world at " + std::to_string(size.x));

        window.clear(sf::Color(5, 6, 7));
        window.setView(view);
        draw(window);
        const sf::Image shown = capture_window(window);
        const BandedPicture window_in_bands = window_bands(window, std::size_t{size.x} * 4 * 17);
        EXPECT_EQ(window_in_bands.rows_per_band, 17u);
        expect_same_pixels(written(window_in_bands), shown, "window at " + std::to_string(size.x));
    }
}

}  // namespace
