#include "app/command_line.hpp"
#include "app/windowless.hpp"
#include "persistence/history.hpp"
#include "sand/particle_simulation.hpp"
#include "support/catalogue.hpp"
#include "support/probe.hpp"
#include "tools/apply_edit.hpp"
#include "tools/brush_tool.hpp"
#include "tools/fill.hpp"
#include "tools/shape_tool.hpp"
#include "tools/shapes.hpp"
#include "tools/temperature_tool.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using M = MaterialID;
using Probe = ParticleSimulationProbe;

class ToolsTest : public CatalogueTest {
protected:
    void SetUp() override { gen.seed(11); }
};

CellMask mask_of(const ParticleSimulation& sim, BrushShape shape, int size, sf::Vector2i cell) {
    CellMask mask;
    mask.reset(sim.get_size());
    mark_brush(mask, shape, size, cell);
    return mask;
}

void expect_same_world(const ParticleSimulation& a, const ParticleSimulation& b) {
    ASSERT_EQ(a.get_size(), b.get_size());
    for (std::size_t i = 0; i < a.get_cells().size(); ++i) {
        const Particle& x = a.get_cells()[i];
        const Particle& y = b.get_cells()[i];
        ASSERT_EQ(x.material, y.material) << i;
        ASSERT_EQ(x.color, y.color) << i;
        ASSERT_EQ(x.temp, y.temp) << i;
        ASSERT_EQ(x.state, y.state) << i;
    }
}

// The tools paint the square brush's cells exactly as the brush does: the same cells, the same
// temperatures and the same colours, drawn from gen in the same order (columns outer, rows
// inner), at the edges too and over cells already filled.
TEST_F(ToolsTest, PaintingAMaskOfTheSquareIsTheBrush) {
    ParticleSimulation brushed({64, 32});
    ParticleSimulation masked({64, 32});
    const struct {
        sf::Vector2i cell;
        int size;
        M material;
    } strokes[] = {{{10, 10}, 7, M::Sand}, {{12, 11}, 9, M::Lava}, {{0, 0}, 5, M::Water},
                   {{64, 32}, 6, M::Ice},  {{11, 10}, 3, M::Air},  {{40, 20}, 50, M::Rock}};
    for (const auto& s : strokes) {
        const Mt19937 before = gen;
        brushed.brush_at_cell(s.size, s.cell, s.material);
        const Mt19937 after_brush = gen;
        gen = before;
        masked.paint_cells(mask_of(masked, BrushShape::Square, s.size, s.cell), s.material, false);
        EXPECT_TRUE(gen == after_brush);
    }
    expect_same_world(brushed, masked);
}

// Replace off paints only into air; on, over anything but the material itself, which keeps its
// colour. The eraser empties everything either way.
TEST_F(ToolsTest, ReplacePaintsOverWhatIsThere) {
    ParticleSimulation sim({8, 8});
    Probe::cell(sim, 1, 1).material = M::Rock;
    Probe::cell(sim, 2, 1).material = M::Water;
    Probe::cell(sim, 3, 1).material = M::Sand;
    const sf::Color sand_colour = Probe::cell(sim, 3, 1).color = sf::Color(1, 2, 3);
    CellMask row;
    row.reset(sim.get_size());
    row.mark_span(1, 0, 3);
    EXPECT_TRUE(sim.paint_changes(row, M::Sand, false));
    sim.paint_cells(row, M::Sand, false);
    EXPECT_EQ(Probe::cells(sim)[8].material, M::Sand);
    EXPECT_EQ(Probe::cells(sim)[9].material, M::Rock);
    EXPECT_EQ(Probe::cells(sim)[10].material, M::Water);
    EXPECT_FALSE(sim.paint_changes(row, M::Sand, false));
    EXPECT_TRUE(sim.paint_changes(row, M::Sand, true));
    sim.paint_cells(row, M::Sand, true);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(Probe::cells(sim)[static_cast<std::size_t>(8 + x)].material, M::Sand) << x;
    }
    EXPECT_EQ(Probe::cells(sim)[11].color, sand_colour);
    EXPECT_FALSE(sim.paint_changes(row, M::Sand, true));
    sim.paint_cells(row, M::Air, false);
    EXPECT_EQ(sim.get_particle_count(), 0u);
    EXPECT_FALSE(sim.paint_changes(row, M::Air, false));
}

// Heat and cool move every particle under the brush by the amount asked and no further than
// -273 and 5000 degrees; air, which holds no heat, is left as it was.
TEST_F(ToolsTest, HeatAndCoolByTheAmountWithinTheLimits) {
    struct Case {
        float temp;
        float degrees;
        float expected;
    };
    const Case cases[] = {
        {20.0f, 10.0f, 30.0f},      {20.0f, -10.0f, 10.0f},      {4995.0f, 10.0f, 5000.0f},
        {5003.0f, 10.0f, 5000.0f},  {-268.0f, -10.0f, -273.0f},  {-276.0f, -10.0f, -273.0f},
        {100.0f, 5273.0f, 5000.0f}, {100.0f, -5273.0f, -273.0f}, {-276.0f, 10.0f, -266.0f},
    };
    for (const Case& c : cases) {
        ParticleSimulation sim({4, 4});
        Probe::cell(sim, 1, 1).material = M::Rock;
        Probe::cell(sim, 1, 1).temp = c.temp;
        Probe::cell(sim, 2, 1).temp = 20.0f;
        sim.heat_cells(mask_of(sim, BrushShape::Square, 3, {1, 1}), c.degrees);
        EXPECT_FLOAT_EQ(Probe::cells(sim)[5].temp, c.expected) << c.temp << " + " << c.degrees;
        EXPECT_FLOAT_EQ(Probe::cells(sim)[6].temp, 20.0f);
        EXPECT_EQ(sim.get_particle_count(), 1u);
    }
    // One frame of the window's tools is the amount the status line gives.
    EXPECT_EQ(cell_tool_action(CellTool::Heat).degrees, temperature_tool_step);
    EXPECT_EQ(cell_tool_action(CellTool::Cool).degrees, -temperature_tool_step);
    EXPECT_EQ(cell_tool_status(CellTool::Heat), "heat: +10 degrees a step");
    EXPECT_EQ(cell_tool_status(CellTool::Cool), "cool: -10 degrees a step");
}

// Ignite lights what burns, and it then burns under the step; what does not burn is left as it
// was, temperature and all.
TEST_F(ToolsTest, IgniteLightsWhatBurnsAndNothingElse) {
    // The catalogue every world here steps under.
    const Catalogue& catalogue = *builtin_catalogue();
    for (std::size_t k = 1; k < catalogue.count; ++k) {
        const M material = static_cast<M>(k);
        ParticleSimulation sim({3, 3});
        Probe::cell(sim, 1, 1).material = material;
        Probe::cell(sim, 1, 1).temp = 20.0f;
        const Particle before = Probe::cells(sim)[4];
        const CellMask cells = mask_of(sim, BrushShape::Round, 1, {1, 1});
        const bool burns = catalogue.traits_of(material).burns;
        EXPECT_EQ(sim.ignite_changes(cells), burns) << catalogue.name(material);
        sim.ignite_cells(cells);
        const Particle& after = Probe::cells(sim)[4];
        if (burns) {
            EXPECT_NE(after.state, 0) << catalogue.name(material);
            EXPECT_GE(after.temp, catalogue.traits_of(material).flame_temp);
            EXPECT_FALSE(sim.ignite_changes(cells)) << "already alight";
        } else {
            EXPECT_EQ(after.state, before.state) << catalogue.name(material);
            EXPECT_EQ(after.temp, before.temp) << catalogue.name(material);
        }
    }
    for (const M material : {M::Wood, M::Oil, M::Gunpowder, M::Methane, M::Plant, M::Seed}) {
        EXPECT_TRUE(catalogue.traits_of(material).burns) << catalogue.name(material);
    }
    for (const M material : {M::Sand, M::Rock, M::Water, M::Ice, M::Glass}) {
        EXPECT_FALSE(catalogue.traits_of(material).burns) << catalogue.name(material);
    }
    // Lit wood burns down to ash within its burning steps, with nothing else to light it.
    ParticleSimulation sim({3, 3});
    Probe::cell(sim, 1, 2).material = M::Wood;
    sim.ignite_cells(mask_of(sim, BrushShape::Square, 1, {1, 2}));
    for (int step = 0; step <= catalogue.traits_of(M::Wood).burn_steps; ++step) {
        sim.update();
    }
    EXPECT_EQ(Probe::cells(sim)[7].material, M::Ash);
}

// Picture positions on the default world: pitch 9, so (x * 9 + 4, y * 9 + 4) is cell (x, y).
sf::Vector2i over(int x, int y) {
    return {x * 9 + 4, y * 9 + 4};
}

// A drag between two positions far apart in one frame paints the whole segment between them
// with continuous strokes; stamping at the pointer, as the plain run does, paints only the two
// stamps, as the square brush always has.
TEST_F(ToolsTest, AFastDragLeavesNoGapWhileStampingKeepsTheDots) {
    for (const bool continuous : {true, false}) {
        ParticleSimulation sim({64, 32});
        History history;
        BrushTool brush;
        const BrushSettings settings{BrushShape::Square, 1, continuous};
        brush.drag(sim, history, over(2, 3), Edit::paint(M::Rock, false, settings));
        brush.drag(sim, history, over(60, 20), Edit::paint(M::Rock, false, settings));
        CellMask line;
        line.reset(sim.get_size());
        mark_line(line, BrushShape::Square, 1, {2, 3}, {60, 20});
        std::size_t painted = 0;
        line.for_each([&](sf::Vector2i cell) {
            painted += Probe::cells(sim)[static_cast<std::size_t>(cell.y * 64 + cell.x)].material ==
                       M::Rock;
        });
        EXPECT_EQ(sim.get_particle_count(), continuous ? line.count() : 2u);
        EXPECT_EQ(painted, continuous ? line.count() : 2u);
        EXPECT_EQ(history.undo_steps(), 1u);
    }
    // The stamping run's square brush paints cell for cell and colour for colour as the grid's own
    // brush does.
    ParticleSimulation stamped({64, 32});
    ParticleSimulation classic({64, 32});
    History history;
    BrushTool a;
    const Mt19937 start = gen;
    for (const sf::Vector2i at : {over(5, 5), over(30, 10), over(31, 11)}) {
        a.drag(stamped, history, at, Edit::paint(M::Sand, false, {BrushShape::Square, 5, false}));
    }
    const Mt19937 after = gen;
    gen = start;
    for (const sf::Vector2i at : {over(5, 5), over(30, 10), over(31, 11)}) {
        classic.brush(5, at, M::Sand);
    }
    EXPECT_TRUE(gen == after);
    expect_same_world(stamped, classic);
}

// Every tool is one step of history: a stroke of many frames (heat included), a line, a
// rectangle, a fill and a clear each come back with one undo, and what changes nothing is no
// step at all.
TEST_F(ToolsTest, EachToolIsOneUndoStep) {
    ParticleSimulation sim({64, 32});
    History history;
    const ParticleSimulation empty = sim;
    BrushTool brush;
    const BrushSettings round{BrushShape::Round, 5, true};
    for (int x = 5; x < 40; x += 7) {
        brush.drag(sim, history, over(x, 10), Edit::paint(M::Rock, false, round));
    }
    brush.release();
    EXPECT_EQ(history.undo_steps(), 1u);
    for (int x = 5; x < 40; x += 7) {
        brush.drag(sim, history, over(x, 10), Edit::heat(10.0f, round));
    }
    brush.release();
    EXPECT_EQ(history.undo_steps(), 2u);

    ShapeTool shape;
    shape.press(sim, Edit::Cells::Line, over(2, 20), round);
    shape.move(sim, over(20, 25), round);
    shape.move(sim, over(50, 28), round);
    EXPECT_TRUE(shape.active());
    EXPECT_TRUE(shape.preview().has({50, 28}));
    EXPECT_EQ(history.undo_steps(), 2u) << "a preview changes nothing";
    EXPECT_TRUE(shape.finish(sim, history, Edit::paint(M::Wood, false)));
    EXPECT_FALSE(shape.active());
    EXPECT_EQ(history.undo_steps(), 3u);

    shape.press(sim, Edit::Cells::Rectangle, over(50, 2), round);
    shape.move(sim, over(60, 8), round);
    EXPECT_TRUE(shape.finish(sim, history, Edit::paint(M::Glass, false)));
    EXPECT_EQ(history.undo_steps(), 4u);
    // The same rectangle again, into cells already full: nothing changes, no step.
    shape.press(sim, Edit::Cells::Rectangle, over(50, 2), round);
    shape.move(sim, over(60, 8), round);
    EXPECT_FALSE(shape.finish(sim, history, Edit::paint(M::Glass, false)));
    EXPECT_EQ(history.undo_steps(), 4u);

    RegionFill fill;
    CellMask region;
    mark_fill(fill, sim, {0, 0}, Edit::paint(M::Water, false), region);
    EXPECT_TRUE(apply_as_step(sim, history, region, Edit::paint(M::Water, false)));
    EXPECT_EQ(history.undo_steps(), 5u);

    history.record(sim, gen.get_state());
    sim.set_rules(Rules::Natural);
    sim.update();
    sim.clear();
    EXPECT_EQ(sim.get_particle_count(), 0u);
    EXPECT_EQ(sim.get_step_count(), 0u);
    EXPECT_EQ(sim.get_rules(), Rules::Natural);
    EXPECT_EQ(history.undo_steps(), 6u);

    // Six undos give back the empty world, one tool at a time.
    std::vector<std::size_t> counts;
    for (int k = 0; k < 6; ++k) {
        std::optional<World> world = history.undo(sim, gen.get_state());
        ASSERT_TRUE(world);
        restore_world(std::move(*world), sim, gen);
        counts.push_back(sim.get_particle_count());
    }
    EXPECT_EQ(counts.back(), 0u);
    for (std::size_t k = 1; k < counts.size(); ++k) {
        EXPECT_LE(counts[k], counts[k - 1]);
    }
    EXPECT_EQ(sim.get_cells().size(), empty.get_cells().size());
}

// The command line's edits, in order: --brush and --replace hold for the edits after them, and
// each tool gives the cells the window's tool gives.
TEST_F(ToolsTest, TheCommandLineEditsInOrder) {
    const char* argv[] = {"siltbox",        "--steps",    "0",
                          "--out",          "x.silt",     "--rect",
                          "rock:2,2,20,12", "--rect",     "air:3,3,19,11",
                          "--fill",         "water:10,5", "--brush",
                          "round",          "--line",     "oil:0,0,63,31,3",
                          "--replace",      "on",         "--paint",
                          "sand:30,20,5",   "--heat",     "-40:10,10,3",
                          "--ignite",       "40,20,9"};
    const ParsedCommandLine parsed = parse_command_line(static_cast<int>(std::size(argv)), argv);
    ASSERT_EQ(parsed.usage_error, "");
    const std::vector<Edit>& edits = parsed.command.edits;
    ASSERT_EQ(edits.size(), 7u);
    EXPECT_EQ(edits[0].cells, Edit::Cells::Rectangle);
    EXPECT_EQ(edits[0].to, sf::Vector2i(20, 12));
    EXPECT_EQ(edits[2].brush.shape, BrushShape::Square);
    EXPECT_EQ(edits[3].cells, Edit::Cells::Line);
    EXPECT_EQ(edits[3].brush.size, 3);
    EXPECT_EQ(edits[3].brush.shape, BrushShape::Round);
    EXPECT_FALSE(edits[3].replace);
    EXPECT_TRUE(edits[4].replace);
    EXPECT_EQ(edits[5].degrees, -40.0f);

    ParticleSimulation sim({64, 32});
    apply_edits(sim, edits);

    // The same, tool by tool, as the window's tools mark them.
    ParticleSimulation expected({64, 32});
    gen.seed(11);
    CellMask cells;
    const auto paint = [&](M material, bool replace) {
        expected.paint_cells(cells, material, replace);
    };
    cells.reset(expected.get_size());
    mark_rectangle(cells, {2, 2}, {20, 12});
    paint(M::Rock, false);
    cells.reset(expected.get_size());
    mark_rectangle(cells, {3, 3}, {19, 11});
    paint(M::Air, false);
    RegionFill fill;
    mark_fill(fill, expected, {10, 5}, Edit::paint(M::Water, false), cells);
    EXPECT_EQ(cells.count(), 17u * 9u);
    paint(M::Water, false);
    cells.reset(expected.get_size());
    mark_line(cells, BrushShape::Round, 3, {0, 0}, {63, 31});
    paint(M::Oil, false);
    cells = mask_of(expected, BrushShape::Round, 5, {30, 20});
    paint(M::Sand, true);
    expected.heat_cells(mask_of(expected, BrushShape::Round, 3, {10, 10}), -40.0f);
    expected.ignite_cells(mask_of(expected, BrushShape::Round, 9, {40, 20}));
    gen.seed(11);
    ParticleSimulation again({64, 32});
    apply_edits(again, edits);
    expect_same_world(sim, again);
    for (std::size_t i = 0; i < sim.get_cells().size(); ++i) {
        EXPECT_EQ(sim.get_cells()[i].material, expected.get_cells()[i].material) << i;
        EXPECT_EQ(sim.get_cells()[i].state, expected.get_cells()[i].state) << i;
        EXPECT_EQ(sim.get_cells()[i].temp, expected.get_cells()[i].temp) << i;
    }
    // The box's wall held the water in; the oil crossed the box's water and stayed out of it
    // with replace off; the sand went over what was there.
    EXPECT_EQ(sim.get_cells()[5 * 64 + 10].material, M::Water);
    EXPECT_EQ(sim.get_cells()[20 * 64 + 30].material, M::Sand);
    EXPECT_EQ(sim.get_cells()[1 * 64 + 1].material, M::Oil);
    EXPECT_NE(sim.get_cells()[20 * 64 + 40].state, 0) << "the oil under the igniter burns";
}

// An edit is made the same whichever side names it: the command line's edit at a cell and the
// window's dab with the pointer over that cell give the same cells, temperatures and colours,
// for the classic square brush and every other brush, tool and replace alike.
TEST_F(ToolsTest, TheWindowAndTheCommandLineMakeTheSameEdit) {
    const BrushSettings square{BrushShape::Square, 7, false};
    const BrushSettings round{BrushShape::Round, 9, true};
    std::vector<Edit> edits = {
        Edit::paint(M::Rock, false, {BrushShape::Square, 15, false}),
        Edit::paint(M::Sand, false, square),
        Edit::paint(M::Water, true, square),
        Edit::paint(M::Wood, false, round),
        Edit::paint(M::Oil, true, round),
        Edit::heat(-40.0f, round),
        Edit::ignite(square),
        Edit::paint(M::Air, false, {BrushShape::Square, 3, false}),
    };
    for (std::size_t k = 0; k < edits.size(); ++k) {
        edits[k] = edits[k].over(Edit::Cells::Brush, {20 + static_cast<int>(k), 12},
                                 {20 + static_cast<int>(k), 12});
    }
    ParticleSimulation typed({64, 32});
    apply_edits(typed, edits);
    const Mt19937 after_typed = gen;

    gen.seed(11);
    ParticleSimulation clicked({64, 32});
    History history;
    BrushTool brush;
    for (const Edit& edit : edits) {
        brush.dab(clicked, history, over(edit.from.x, edit.from.y), edit);
    }
    EXPECT_TRUE(gen == after_typed);
    expect_same_world(typed, clicked);
    EXPECT_EQ(history.undo_steps(), edits.size()) << "each dab a step of its own";
}

// Malformed tool options are usage errors, each with its own reason.
TEST_F(ToolsTest, TheCommandLineRefusesMalformedTools) {
    const std::vector<std::vector<const char*>> bad = {
        {"--line", "sand:1,1,2,2"}, {"--line", "sand:1,1,2,2,51"}, {"--line", "gold:1,1,2,2,3"},
        {"--rect", "sand:1,1,2"},   {"--rect", "sand:1,1,2,2,3"},  {"--fill", "sand:1"},
        {"--fill", "sand:576,0"},   {"--heat", "ten:1,1,1"},       {"--heat", "1e3:1,1,1"},
        {"--heat", "6000:1,1,1"},   {"--heat", "--5:1,1,1"},       {"--ignite", "1,1"},
        {"--ignite", "sand:1,1,1"}, {"--brush", "triangle"},       {"--replace", "yes"},
    };
    for (const std::vector<const char*>& option : bad) {
        const char* argv[] = {"siltbox", "--steps", "0", "--out", "x.silt", option[0], option[1]};
        const ParsedCommandLine parsed =
            parse_command_line(static_cast<int>(std::size(argv)), argv);
        EXPECT_EQ(parsed.usage_error.rfind(std::string(option[0]) + " wants ", 0), 0u)
            << option[0] << " " << option[1] << ": " << parsed.usage_error;
    }
    const char* windowed[] = {"siltbox", "--fill", "sand:1,1"};
    EXPECT_EQ(parse_command_line(3, windowed).usage_error, "--fill works only with --steps");
}

}  // namespace
