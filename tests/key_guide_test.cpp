#include "guide/key_guide.hpp"
#include "sand/particle_simulation.hpp"
#include "session/bindings.hpp"

#include <gtest/gtest.h>
#include <SFML/Graphics.hpp>

#include <string>

namespace {

bool inside(const sf::FloatRect& inner, const sf::FloatRect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top &&
           inner.left + inner.width <= outer.left + outer.width &&
           inner.top + inner.height <= outer.top + outer.height;
}

TEST(KeyGuide, NamesEveryKeyAndButtonTheProgramAnswers) {
    std::string keys;
    for (const auto& row : guide_lines()) {
        keys += row.first + "|";
    }
    for (const char* key : {"Left button", "Right button", "Middle button", "Mouse wheel", "Tab",
                            "Space", "F|", "0 to 9", "T|", "Ctrl+Z", "Ctrl+Y", "Ctrl+Shift+Z",
                            "Ctrl+S", "Ctrl+R", "F2", "H|", "Escape", "Command line"}) {
        EXPECT_NE(keys.find(key), std::string::npos) << key;
    }
}

// Every line fits in the panel and the panel in the 640 by 360 picture, so that the guide scales
// and letterboxes with the picture at any window size.
TEST(KeyGuide, AllOfItsTextLiesInsideThePanelInsideThePicture) {
    const KeyGuide guide(arial, guide_lines());
    EXPECT_TRUE(inside(guide.panel_bounds(), sf::FloatRect(0, 0, 640, 360)));
    EXPECT_TRUE(inside(guide.text_bounds(), guide.panel_bounds()));
}

TEST(KeyGuide, DrawsOnlyWhileShown) {
    KeyGuide guide(arial, guide_lines());
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(640, 360));
    const auto draw = [&] {
        target.clear(sf::Color(0, 128, 255));
        guide.draw(target);
        target.display();
        return target.getTexture().copyToImage();
    };
    EXPECT_FALSE(guide.visible());
    EXPECT_EQ(draw().getPixel(320, 5 + 180), sf::Color(0, 128, 255));
    guide.toggle();
    const sf::Image shown = draw();
    // Dark backing over the picture inside the panel, the picture untouched outside it.
    EXPECT_LT(shown.getPixel(560, 340).b, 60);
    EXPECT_EQ(shown.getPixel(5, 5), sf::Color(0, 128, 255));
    EXPECT_EQ(shown.getPixel(630, 355), sf::Color(0, 128, 255));
    guide.toggle();
    EXPECT_EQ(draw().getPixel(600, 340), sf::Color(0, 128, 255));
}

}  // namespace
