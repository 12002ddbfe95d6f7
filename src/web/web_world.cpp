/*
 * Turns cell coordinates, scene bytes and tool choices into changes to one simulation and its undo
 * history. A pointer gesture is classified at its press; moves and the release follow the flags
 * set there, converting cells to picture positions for the stroke and shape tools. Scripted edits
 * go straight to the simulation, past the history. Replacing the whole world also drops the
 * gesture under way, so later moves do nothing until the next press.
 */
#include "web/web_world.hpp"

#include "geometry/grid_geometry.hpp"
#include "persistence/scene_format.hpp"
#include "sand/world.hpp"

#include <algorithm>
#include <utility>

namespace {

std::string steps_left(std::size_t count, const char* what) {
    return std::to_string(count) + (count == 1 ? " step" : " steps") + " left to " + what;
}

}  // namespace

WebWorld::WebWorld() : sim(default_world_size) {
    sim.set_rules(Rules::Natural);
}

void WebWorld::new_world(sf::Vector2i size, Rules rules, std::uint32_t seed) {
    // The chosen material, cell tool, brush and replace setting carry over into the new world.
    sim = ParticleSimulation(size);
    sim.set_rules(rules);
    seed_run(sim, gen, seed);
    history = History();
    strokes.release();
    shapes.cancel();
    pressed = false;
}

std::string WebWorld::open(const std::uint8_t* bytes, std::size_t size) {
    DecodedScene scene = decode_scene(bytes, size, sim.get_catalogue());
    if (!scene.world) {
        return scene.error;
    }
    // The outgoing world and generator state must be recorded before restore_world overwrites
    // both.
    history.record(sim, gen.get_state());
    restore_world(std::move(*scene.world), sim, gen);
    strokes.release();
    shapes.cancel();
    pressed = false;
    return "";
}

std::vector<std::uint8_t> WebWorld::save() const {
    return encode_scene(capture_world(sim, gen), sim.get_catalogue());
}

void WebWorld::step(std::uint32_t steps) {
    for (std::uint32_t k = 0; k < steps; ++k) {
        sim.update();
    }
}

bool WebWorld::edit(const Edit& edit) {
    const GridGeometry& grid = sim.get_geometry();
    // Only lines and rectangles have their second cell checked; for other edits an outside `to` is
    // no reason to refuse.
    const bool two = edit.cells == Edit::Cells::Line || edit.cells == Edit::Cells::Rectangle;
    if (!grid.contains(edit.from) || (two && !grid.contains(edit.to))) {
        return false;
    }
    make_edit(sim, edit, cells);
    return true;
}

void WebWorld::choose_material(MaterialID chosen) {
    material = chosen;
    // left_action prefers a cell tool, so it must be cleared before the material can take effect.
    cell_tool.reset();
}

void WebWorld::choose_cell_tool(CellTool tool) {
    cell_tool = tool;
}

void WebWorld::set_brush(BrushShape shape, int size) {
    brush.shape = shape;
    brush.size = std::max(size, 1);
}

sf::Vector2i WebWorld::position_of(sf::Vector2i cell) const {
    // With a pitch of 4, cell (3, 2) gives (12, 8).
    return cell * sim.get_geometry().pitch();
}

Edit WebWorld::left_action() const {
    if (cell_tool) {
        Edit edit = cell_tool_action(*cell_tool);
        edit.brush = brush;
        return edit;
    }
    return Edit::paint(material, replace, brush);
}

Edit WebWorld::erase_action() const {
    return Edit::paint(MaterialID::Air, false, brush);
}

void WebWorld::press(sf::Vector2i cell, const PointerPress& how) {
    pressed = true;
    moved = false;
    pressed_at = cell;
    erasing = how.erase;
    // Erasing wins over the modifiers: the right button with Shift held still starts a stroke.
    shaping = !erasing && (how.shift || how.ctrl);
    if (!shaping) {
        return;
    }
    const sf::Vector2i position = position_of(cell);
    if (how.shift && how.ctrl) {
        // A fill off the world makes nothing, yet the press stays a shaping one, so its moves
        // paint no stroke.
        if (sim.get_geometry().contains(cell)) {
            cells.mark(sim, left_action().over(Edit::Cells::Fill, cell, cell));
            cells.make_as_step(sim, history);
        }
        return;
    }
    shapes.press(sim, how.shift ? Edit::Cells::Line : Edit::Cells::Rectangle, position, brush);
}

void WebWorld::move(sf::Vector2i cell) {
    if (!pressed) {
        return;
    }
    if (shaping) {
        if (shapes.active()) {
            shapes.move(sim, position_of(cell), brush);
        }
        return;
    }
    if (!moved) {
        // The stroke starts where the button went down, as the window's first frame of a drag.
        strokes.drag(sim, history, position_of(pressed_at),
                     erasing ? erase_action() : left_action());
        moved = true;
    }
    // The action is built afresh at each move, so a material chosen mid-drag applies from the next
    // one.
    strokes.drag(sim, history, position_of(cell), erasing ? erase_action() : left_action());
}

void WebWorld::release(sf::Vector2i cell) {
    if (!pressed) {
        return;
    }
    pressed = false;
    if (shaping) {
        if (shapes.active()) {
            // Brings the shape to the release cell first, in case no move reported it.
            shapes.move(sim, position_of(cell), brush);
            shapes.finish(sim, history, left_action());
        }
        return;
    }
    if (!moved) {
        // The dab lands where the button went down, even if the release names another cell.
        strokes.dab(sim, history, position_of(pressed_at),
                    erasing ? erase_action() : left_action());
    }
    strokes.release();
}

std::string WebWorld::take_back(std::optional<World> world, const std::string& error,
                                const char* nothing) {
    // Checked before the missing world, so that a damaged step is not reported as nothing to do.
    if (!error.empty()) {
        return error;
    }
    if (!world) {
        return nothing;
    }
    restore_world(std::move(*world), sim, gen);
    // Painting on with the button still held starts a new step; a shape being dragged is dropped.
    strokes.release();
    shapes.cancel();
    pressed = false;
    return "";
}

std::string WebWorld::undo() {
    std::string error;
    std::optional<World> world = history.undo(sim, gen.get_state(), &error);
    // The prefix is added only to a real error, because take_back reads any non-empty text as
    // failure.
    const std::string said = take_back(
        std::move(world), error.empty() ? error : "cannot undo: " + error, "nothing to undo");
    return said.empty() ? "undone: " + steps_left(history.undo_steps(), "undo") : said;
}

std::string WebWorld::redo() {
    std::string error;
    std::optional<World> world = history.redo(sim, gen.get_state(), &error);
    const std::string said = take_back(
        std::move(world), error.empty() ? error : "cannot redo: " + error, "nothing to redo");
    // Counted after the history has moved: with one step remaining it says "redone: 1 step left to
    // redo".
    return said.empty() ? "redone: " + steps_left(history.redo_steps(), "redo") : said;
}
