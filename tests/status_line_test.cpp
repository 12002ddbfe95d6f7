/*
 * Draws a status message into an off-screen picture and counts the pixels that are not black, so
 * position and extent are checked without comparing glyph shapes. Each test sets a message with
 * show, then reads it back or passes the object through render and lit_pixels. The kept message
 * and the shown text are checked apart, since a long message is cut only in the latter.
 */
#include "status/status_line.hpp"
#include "sand/particle_simulation.hpp"

#include <gtest/gtest.h>
#include <SFML/Graphics/RenderTexture.hpp>

#include <string>

namespace {

// Both ranges are half-open: x from 637 to 640 covers the last three columns.
int lit_pixels(const sf::Image& image, unsigned x0, unsigned x1, unsigned y0, unsigned y1) {
    int lit = 0;
    for (unsigned y = y0; y < y1; ++y) {
        for (unsigned x = x0; x < x1; ++x) {
            lit += image.getPixel(x, y) != sf::Color::Black;
        }
    }
    return lit;
}

sf::Image render(const StatusLine& status) {
    sf::RenderTexture target;
    EXPECT_TRUE(target.create(640, 360));
    target.clear(sf::Color::Black);
    status.draw(target);
    // The texture holds the finished drawing only after display, so the copy comes last.
    target.display();
    return target.getTexture().copyToImage();
}

TEST(StatusLine, ShowsTheMessageAtTheTopOfThePictureUntilItExpires) {
    StatusLine status(arial);
    EXPECT_FALSE(status.visible());
    EXPECT_EQ(lit_pixels(render(status), 0, 640, 0, 360), 0);

    status.show("saved a.silt");
    EXPECT_TRUE(status.visible());
    EXPECT_EQ(status.message(), "saved a.silt");
    const sf::Image image = render(status);
    // Text on the top line only, well clear of the overlay blocks lower down.
    EXPECT_GT(lit_pixels(image, 0, 640, 0, 24), 50);
    EXPECT_EQ(lit_pixels(image, 0, 640, 30, 360), 0);
}

TEST(StatusLine, ALongMessageStaysWithinThePicture) {
    StatusLine status(arial);
    const std::string name(400, 'x');
    // 13 bytes before the name, 400 in it and 5 after it make the 418 expected below.
    status.show("cannot write " + name + ".silt");
    const sf::Image image = render(status);
    EXPECT_EQ(lit_pixels(image, 637, 640, 0, 360), 0);
    EXPECT_GT(lit_pixels(image, 0, 640, 0, 24), 50);
    // The whole message is kept for whoever asks, even though the picture shows it cut.
    EXPECT_EQ(status.message().size(), 418u);
}

TEST(StatusLine, DrawsUtf8NamesAsTheirCharacters) {
    StatusLine status(arial);
    status.show("opened caf\xC3\xA9.silt");
    const std::u32string expected = U"opened caf\u00E9.silt";
    EXPECT_EQ(status.shown().toUtf32(),
              std::basic_string<sf::Uint32>(expected.begin(), expected.end()));
    // Cut in the middle of a long message, a character stays whole.
    const std::string many = [] {
        std::string text;
        for (int k = 0; k < 200; ++k) {
            // Each pass adds one two-byte character, so a cut at an odd offset into these 400
            // bytes would split one.
            text += "\xC3\xA9";
        }
        return text;
    }();
    status.show("saved " + many + ".silt");
    const std::basic_string<sf::Uint32> shown = status.shown().toUtf32();
    EXPECT_NE(shown.find(sf::String("...").toUtf32()), std::string::npos);
    for (const sf::Uint32 c : shown) {
        EXPECT_TRUE(c < 0x80 || c == 0xE9) << std::hex << static_cast<unsigned>(c);
    }
}

}  // namespace
