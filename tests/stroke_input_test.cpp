// The painting buttons of a session, pass by pass: what the window's events and the buttons' state
// at each pass paint. A pass samples the state once, so a release and a new press between two
// passes look like one button held throughout; the events tell them apart, and they are two
// strokes, joined by no line.

#include "sand/particle_simulation.hpp"
#include "session/input.hpp"
#include "session/session.hpp"
#include "session/tool_input.hpp"
#include "support/catalogue.hpp"

#include <gtest/gtest.h>
#include <SFML/Graphics.hpp>

#include <algorithm>
#include <memory>
#include <set>
#include <utility>

namespace {

using M = MaterialID;
using Cells = std::set<std::pair<int, int>>;

// The default world's pitch is 9: cell (x, y) lies under picture position (9x + 4, 9y + 4).
sf::Vector2i over_cell(int x, int y) {
    return {9 * x + 4, 9 * y + 4};
}

const sf::Vector2i first_place = over_cell(5, 5);
const sf::Vector2i second_place = over_cell(55, 25);

// The 5 by 5 blocks the square brush of size 5 covers around cell (5, 5) and cell (55, 25).
Cells two_blocks() {
    Cells cells;
    for (int dx = -2; dx <= 2; ++dx) {
        for (int dy = -2; dy <= 2; ++dy) {
            cells.insert({5 + dx, 5 + dy});
            cells.insert({55 + dx, 25 + dy});
        }
    }
    return cells;
}

sf::Event button_event(sf::Event::EventType type, sf::Vector2i at) {
    sf::Event event{};
    event.type = type;
    event.mouseButton.button = sf::Mouse::Left;
    event.mouseButton.x = at.x;
    event.mouseButton.y = at.y;
    return event;
}

sf::Event of_type(sf::Event::EventType type) {
    sf::Event event{};
    event.type = type;
    return event;
}

class StrokeInput : public CatalogueTest {
protected:
    static void SetUpTestSuite() {
        CatalogueTest::SetUpTestSuite();
        font = std::make_unique<sf::Font>();
        ASSERT_TRUE(font->loadFromFile("fonts/Arial.ttf"));
        window = std::make_unique<sf::RenderWindow>(sf::VideoMode(640, 360, 32), "Siltbox");
    }
    static void TearDownTestSuite() {
        window.reset();
        font.reset();
    }

    void SetUp() override {
        gen.seed(3);
        session = std::make_unique<Session>(*window, *font, ParticleSimulation({64, 32}),
                                            std::nullopt, false, true);
        // The window has the focus and the pointer, whatever the display says of it.
        see(of_type(sf::Event::GainedFocus));
        see(of_type(sf::Event::MouseEntered));
        choose_material(*session, M::Sand);
    }

    void see(const sf::Event& event, sf::Vector2i at = {0, 0}) {
        session->input.observe(event, at);
    }
    void press(sf::Vector2i at) { see(button_event(sf::Event::MouseButtonPressed, at), at); }
    void release(sf::Vector2i at) { see(button_event(sf::Event::MouseButtonReleased, at), at); }

    // A pass with the pointer at `pointer` and the left button's state `held`, after the events
    // seen since the last one.
    void pass(sf::Vector2i pointer, bool held) {
        session->mouse_pos = pointer;
        paint_buttons(*session, held, false);
    }

    Cells sand() const {
        Cells cells;
        for (int x = 0; x < 64; ++x) {
            for (int y = 0; y < 32; ++y) {
                if (session->sim.material_at(over_cell(x, y)) == M::Sand) {
                    cells.insert({x, y});
                }
            }
        }
        return cells;
    }

    // The left button held on (5, 5), then on (55, 25): with a release and a press between the
    // two passes in the events, or (`joined`) none, the button held all along.
    void two_places(bool joined) {
        press(first_place);
        pass(first_place, true);
        if (!joined) {
            release(first_place);
            press(second_place);
        }
        pass(second_place, true);
        pass(second_place, true);
        release(second_place);
        pass(second_place, false);
    }

    static inline std::unique_ptr<sf::Font> font;
    static inline std::unique_ptr<sf::RenderWindow> window;
    std::unique_ptr<Session> session;
};

TEST_F(StrokeInput, AReleaseAndAPressBetweenTwoPassesAreTwoStrokesWithNoLineBetween) {
    two_places(false);
    EXPECT_EQ(sand(), two_blocks());
    EXPECT_EQ(session->history.undo_steps(), 2u);
    EXPECT_FALSE(session->brush_tool.in_stroke());
}

TEST_F(StrokeInput, AButtonHeldFromOnePlaceToTheOtherIsOneStrokeAlongTheSegment) {
    two_places(true);
    const Cells painted = sand();
    const Cells ends = two_blocks();
    EXPECT_TRUE(std::includes(painted.begin(), painted.end(), ends.begin(), ends.end()));
    EXPECT_EQ(painted.count({30, 15}), 1u) << "halfway along the segment";
    EXPECT_EQ(session->history.undo_steps(), 1u);
}

// The plain run stamps the brush where the pointer is at each pass: the same cells either way,
// and a release and a press between two passes are two steps of undo there too.
TEST_F(StrokeInput, ThePlainRunStampsWhereThePointerIsEitherWay) {
    for (const bool joined : {true, false}) {
        SCOPED_TRACE(joined ? "held throughout" : "released and pressed again");
        SetUp();
        session->plain_run = true;
        two_places(joined);
        EXPECT_EQ(sand(), two_blocks());
        EXPECT_EQ(session->history.undo_steps(), joined ? 1u : 2u);
    }
}

// The buttons' state can show a press before its event has been read. The press may be one that
// the timeline strip, lying over the grid, or the palette takes when it is read, so a held
// button paints from the pass that has read its press, and never one pressed elsewhere.
TEST_F(StrokeInput, AButtonPaintsOnceItsPressHasBeenRead) {
    pass(first_place, true);
    EXPECT_EQ(sand(), Cells{});
    EXPECT_EQ(session->history.undo_steps(), 0u);
    press(first_place);
    pass(first_place, true);
    release(first_place);
    pass(first_place, false);
    Cells expected;
    for (const auto& [x, y] : two_blocks()) {
        if (x < 30) {
            expected.insert({x, y});
        }
    }
    EXPECT_EQ(sand(), expected);
    EXPECT_EQ(session->history.undo_steps(), 1u);
}

// A quick click between the two strokes is painted once where it was and joins neither. (It is
// painted after the pass has begun the second stroke, and so is a part of that step of undo, as
// a quick press while a stroke is open is.)
TEST_F(StrokeInput, AClickBetweenTwoStrokesInOnePassJoinsNeither) {
    const sf::Vector2i clicked = over_cell(30, 5);
    press(first_place);
    pass(first_place, true);
    release(first_place);
    press(clicked);
    release(clicked);
    press(second_place);
    pass(second_place, true);
    release(second_place);
    pass(second_place, false);
    Cells expected = two_blocks();
    for (int dx = -2; dx <= 2; ++dx) {
        for (int dy = -2; dy <= 2; ++dy) {
            expected.insert({30 + dx, 5 + dy});
        }
    }
    EXPECT_EQ(sand(), expected);
    EXPECT_EQ(session->history.undo_steps(), 2u);
}

}  // namespace
