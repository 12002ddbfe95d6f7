#include "web/web_world.hpp"

#include "persistence/scene_format.hpp"
#include "sand/world.hpp"
#include "support/catalogue.hpp"
#include "tools/apply_edit.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using M = MaterialID;

class WebWorldTest : public CatalogueTest {};

World now(const WebWorld& page) {
    return capture_world(page.world(), gen);
}

std::vector<MaterialID> materials(const ParticleSimulation& sim) {
    std::vector<MaterialID> all;
    for (const Particle& cell : sim.get_cells()) {
        all.push_back(cell.material);
    }
    return all;
}

// The pointer's gestures make the command line's edits over the same cells: Ctrl a rectangle,
// Shift a line of the brush, both a fill, the right button an erasing stroke, a plain drag a
// stroke (whose cells are a line's), a press and release without a move a dab.
TEST_F(WebWorldTest, GesturesMakeTheEditsOfTheCommandLine) {
    struct Case {
        const char* what;
        PointerPress how;
        sf::Vector2i from, to;
        Edit edit;
    };
    const BrushSettings brush{BrushShape::Round, 3, false};
    const Edit sand = Edit::paint(M::Sand, false, brush);
    const Case cases[] = {
        {"rectangle", {false, true, false}, {4, 3}, {20, 12}, sand},
        {"line", {true, false, false}, {2, 20}, {40, 28}, sand},
        {"stroke", {}, {30, 2}, {50, 9}, sand},
        {"dab", {}, {12, 25}, {12, 25}, sand},
        {"erasing stroke",
         {false, false, true},
         {0, 8},
         {40, 8},
         Edit::paint(M::Air, false, brush)},
        {"fill", {true, true, false}, {30, 20}, {30, 20}, sand},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WebWorld page;
        page.new_world({64, 32}, Rules::Natural, 3);
        ParticleSimulation expected({64, 32});
        expected.set_rules(Rules::Natural);
        // A world with rock in it, so that erasing and filling have something to meet.
        const Edit rock = Edit::paint(M::Rock, false).over(Edit::Cells::Rectangle, {0, 6}, {63, 9});
        ASSERT_TRUE(page.edit(rock));
        EditCells cells;
        make_edit(expected, rock, cells);

        page.choose_material(M::Sand);
        page.set_brush(brush.shape, brush.size);
        page.press(c.from, c.how);
        if (c.from != c.to) {
            page.move(c.to);
        }
        page.release(c.to);

        const bool fill = c.how.shift && c.how.ctrl;
        const bool dot = c.from == c.to && !fill;
        const Edit::Cells kind = fill         ? Edit::Cells::Fill
                                 : c.how.ctrl ? Edit::Cells::Rectangle
                                 : dot        ? Edit::Cells::Brush
                                              : Edit::Cells::Line;
        make_edit(expected, c.edit.over(kind, c.from, c.to), cells);
        EXPECT_EQ(materials(page.world()), materials(expected));
        EXPECT_NE(materials(page.world()), materials(ParticleSimulation({64, 32}))) << "no change";
    }
}

// A gesture is one step of undo history; undo gives back the world before it, redo the one after,
// each saying what it did, and an opened scene is a step too.
TEST_F(WebWorldTest, UndoAndRedoTakeBackGesturesAndOpenedScenes) {
    // Every world draws from gen: the scene is made first.
    WebWorld other;
    other.new_world({10, 10}, Rules::Natural, 1);
    const std::vector<std::uint8_t> scene = other.save();
    WebWorld page;
    page.new_world({32, 16}, Rules::Classic, 8);
    EXPECT_EQ(page.undo(), "nothing to undo");
    const World empty = now(page);
    page.press({5, 5}, {});
    page.move({20, 10});
    page.release({20, 10});
    const World painted = now(page);
    EXPECT_NE(painted, empty);

    ASSERT_EQ(page.open(scene.data(), scene.size()), "");
    EXPECT_EQ(page.world().get_size(), sf::Vector2i(10, 10));

    EXPECT_EQ(page.undo(), "undone: 1 step left to undo");
    EXPECT_EQ(now(page), painted);
    EXPECT_EQ(page.undo(), "undone: 0 steps left to undo");
    EXPECT_EQ(now(page), empty);
    EXPECT_EQ(page.redo(), "redone: 1 step left to redo");
    EXPECT_EQ(now(page), painted);
}

// A scene the desktop program would refuse is refused with its reason, and the world stays.
TEST_F(WebWorldTest, ARefusedSceneChangesNothing) {
    WebWorld page;
    page.new_world({16, 8}, Rules::Natural, 2);
    ASSERT_TRUE(page.edit(Edit::paint(M::Water, false).over(Edit::Cells::Brush, {8, 4}, {8, 4})));
    const World before = now(page);
    std::vector<std::uint8_t> cut = page.save();
    cut.resize(cut.size() / 2);
    const DecodedScene decoded = decode_scene(cut);
    ASSERT_FALSE(decoded.world);
    EXPECT_EQ(page.open(cut.data(), cut.size()), decoded.error);
    EXPECT_EQ(now(page), before);
    EXPECT_EQ(page.undo(), "nothing to undo");
    // An edit off the world is refused whole.
    EXPECT_FALSE(
        page.edit(Edit::paint(M::Sand, false).over(Edit::Cells::Rectangle, {0, 0}, {16, 2})));
    EXPECT_EQ(now(page), before);
}

}  // namespace
