#include "ui/timeline_strip.hpp"
#include "sand/particle_simulation.hpp"

#include <gtest/gtest.h>
#include <SFML/Graphics/RenderTexture.hpp>

namespace {

using S = TimelineStrip;

sf::Vector2i at(float along) {
    return {static_cast<int>(S::left + along * S::width), static_cast<int>(S::top + S::height / 2)};
}

// The strip's ends are the span's ends, and a column between them the step in proportion.
TEST(TimelineStrip, AColumnGivesTheStepInProportion) {
    EXPECT_EQ(S::step_at(at(0.0f), 1000, 1400), 1000u);
    EXPECT_EQ(S::step_at(at(0.5f), 1000, 1400), 1200u);
    EXPECT_EQ(S::step_at(at(1.0f), 1000, 1400), 1400u);
    // Past either end: the end.
    EXPECT_EQ(S::step_at({0, 255}, 1000, 1400), 1000u);
    EXPECT_EQ(S::step_at({639, 255}, 1000, 1400), 1400u);
    EXPECT_EQ(S::step_at(at(0.7f), 5, 5), 5u);
    EXPECT_TRUE(S::contains(at(0.3f)));
    EXPECT_FALSE(S::contains({300, 200}));
    EXPECT_FALSE(S::contains({300, 300}));
}

// Drawn, the part up to the shown step is filled, the rest is dark, and the mark stands at the
// shown step, with the line of text above.
TEST(TimelineStrip, FillsTheSpanUpToTheShownStep) {
    TimelineStrip strip(arial);
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(640, 360));
    target.clear(sf::Color(0, 128, 255));
    strip.draw(target, 1000, 1400, 1100);
    target.display();
    const sf::Image image = target.getTexture().copyToImage();
    const auto pixel = [&](sf::Vector2i p) {
        return image.getPixel(static_cast<unsigned>(p.x), static_cast<unsigned>(p.y));
    };
    EXPECT_EQ(pixel(at(0.1f)), sf::Color(90, 140, 220));
    EXPECT_EQ(pixel(at(0.2f)), sf::Color(90, 140, 220));
    EXPECT_EQ(pixel(at(0.25f)), sf::Color::White);
    const sf::Color beyond = pixel(at(0.6f));
    EXPECT_LT(beyond.b, 128) << "the background darkened";
    EXPECT_NE(beyond, sf::Color(90, 140, 220));
    int lit = 0;
    for (unsigned x = 8; x < 300; ++x) {
        for (unsigned y = static_cast<unsigned>(S::top) - 18; y < S::top - 4; ++y) {
            lit += image.getPixel(x, y) == sf::Color::White;
        }
    }
    EXPECT_GT(lit, 50) << "the line of text";
}

}  // namespace
