#pragma once

#include "persistence/history.hpp"
#include "platform/values.hpp"
#include "rules/rules.hpp"
#include "sand/particle_simulation.hpp"
#include "sand/particles.hpp"
#include "sand/world.hpp"
#include "tools/apply_edit.hpp"
#include "tools/brush_tool.hpp"
#include "tools/edit.hpp"
#include "tools/shape_tool.hpp"
#include "tools/shapes.hpp"
#include "tools/temperature_tool.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the pointer's press was made with: the desktop's modifiers for the left button's gestures
// (Shift a line, Ctrl a rectangle, both a fill), and the right button, which erases.
struct PointerPress {
    bool shift = false;
    bool ctrl = false;
    bool erase = false;
};

// The world of the page: one world, its undo history and the player's tools, driven by cells
// rather than by a window. The page's script interface and its pointer both come through here;
// the edits mean what the command line's do, and the pointer's gestures what the window's tools
// do with the same modifiers, so that the same input gives the same cells. Every draw comes from
// gen, as in the desktop program, so that a seeded run steps to the same world.
class WebWorld {
public:
    WebWorld();

    // A new, empty world of `size` cells under `rules`, gen seeded with `seed`, as a run with
    // --size, --rules and --seed starts one. The history starts afresh.
    void new_world(sf::Vector2i size, Rules rules, std::uint32_t seed);
    // Replaces the world with the scene in `bytes`, as one step of undo history; or returns the
    // reason the desktop program gives for refusing it, and nothing changes.
    std::string open(const std::uint8_t* bytes, std::size_t size);
    // The world as a scene file's bytes.
    std::vector<std::uint8_t> save() const;
    // Runs `steps` steps of the world's rules.
    void step(std::uint32_t steps);

    // The command line's edits: what --paint MATERIAL:X,Y,SIZE, --rect MATERIAL:X0,Y0,X1,Y1 and
    // --fill MATERIAL:X,Y do (the square brush, into air only). Like those, they are no steps of
    // undo history, so that a script may make thousands without keeping a world for each.
    // Returns false, changing nothing, where a cell lies outside the world.
    bool edit(const Edit& edit);

    // The player's tools: the material the left button paints (Air erases), or a tool that heats,
    // cools or ignites in its place; the brush's shape and size (1 to the largest brush), and
    // whether paint goes over what is there.
    void choose_material(MaterialID material);
    void choose_cell_tool(CellTool tool);
    void set_brush(BrushShape shape, int size);
    void set_replace(bool on) { replace = on; }
    int brush_size() const { return brush.size; }

    // The pointer over cell `cell` (any cell, on the world or off it): a press begins a stroke, a
    // shape or a fill as the window's left button does with the same modifiers, or an erasing
    // stroke; each move carries it on (a stroke paints along the way, a shape follows); the
    // release ends it, making the shape. A press with no move before its release is a dab.
    void press(sf::Vector2i cell, const PointerPress& how);
    void move(sf::Vector2i cell);
    void release(sf::Vector2i cell);
    // The cells the shape under way covers, for its preview; empty when there is none.
    const CellMask& shape_preview() const { return shapes.preview(); }

    // Undo and redo of the edits, strokes, shapes, fills and opened scenes. Each returns the
    // words the window's status line shows: what it did, that there was nothing to do, or why a
    // damaged step could not be taken back.
    std::string undo();
    std::string redo();

    const ParticleSimulation& world() const { return sim; }

private:
    // The picture position of a cell's square, where the window's pointer would be over it.
    sf::Vector2i position_of(sf::Vector2i cell) const;
    // What the left button does now: paint the chosen material, or the chosen cell tool.
    Edit left_action() const;
    Edit erase_action() const;
    // Puts back a world undo or redo returned: "" when it did, else what kept it from doing so.
    std::string take_back(std::optional<World> world, const std::string& error,
                          const char* nothing);

    ParticleSimulation sim;
    History history;
    MaterialID material = MaterialID::Sand;
    std::optional<CellTool> cell_tool;
    // The player's brush: a stroke joins each move to the last, as in the player's program.
    BrushSettings brush{BrushShape::Square, 5, true};
    bool replace = false;

    BrushTool strokes;
    ShapeTool shapes;
    EditCells cells;
    // What the press under way began.
    bool erasing = false;
    bool shaping = false;
    bool pressed = false;
    bool moved = false;
    sf::Vector2i pressed_at{0, 0};
};
