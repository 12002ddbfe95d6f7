#include "session/tool_input.hpp"

#include "input/held_keys.hpp"
#include "session/session.hpp"

namespace {

// The plain run's square brush paints as it always has, cell for cell and draw for draw.
bool classic_brush(const Session& session, const CellAction& action) {
    return session.plain_run && session.tools.shape == BrushShape::Square &&
           action.kind == CellAction::Kind::Paint && !action.replace;
}

CellAction erase_action() {
    return CellAction::paint(MaterialID::Air, false);
}

void stroke(Session& session, const CellAction& action) {
    if (classic_brush(session, action)) {
        session.brush_tool.drag(session.sim, session.history, session.brush_size, session.mouse_pos,
                                action.material);
        return;
    }
    session.brush_tool.drag_shaped(session.sim, session.history, brush_settings(session),
                                   session.mouse_pos, action);
}

void dab(Session& session, sf::Vector2i position, const CellAction& action) {
    if (classic_brush(session, action)) {
        session.brush_tool.dab(session.sim, session.history, session.brush_size, position,
                               action.material);
        return;
    }
    session.brush_tool.dab_shaped(session.sim, session.history, brush_settings(session), position,
                                  action);
}

void fill_at(Session& session, sf::Vector2i position) {
    const std::optional<sf::Vector2i> cell = session.sim.get_geometry().cell_under(position);
    if (!cell) {
        return;
    }
    Toolbox& tools = session.tools;
    mark_fill(tools.fill, session.sim, *cell, left_action(session), tools.fill_cells);
    apply_as_step(session.sim, session.history, tools.fill_cells, left_action(session));
}

// What a press of the left button begins, from the modifiers held with it: true for a shape or
// a fill, false for a stroke.
bool begin_shape(Session& session, sf::Vector2i position) {
    const bool ctrl = ctrl_held();
    const bool shift = shift_held();
    if (ctrl && shift) {
        fill_at(session, position);
        return true;
    }
    if (ctrl || shift) {
        session.tools.shape_tool.press(session.sim,
                                       shift ? ShapeTool::Kind::Line : ShapeTool::Kind::Rectangle,
                                       position, brush_settings(session));
        return true;
    }
    return false;
}

}  // namespace

BrushSettings brush_settings(const Session& session) {
    return {session.tools.shape, session.brush_size, !session.plain_run};
}

CellAction left_action(const Session& session) {
    if (session.tools.cell_tool) {
        return cell_tool_action(*session.tools.cell_tool);
    }
    return CellAction::paint(session.sidebar.get_selected_of_index(), session.tools.replace);
}

void end_left_gesture(Session& session, sf::Vector2i position) {
    Toolbox& tools = session.tools;
    ShapeTool& shape = tools.shape_tool;
    if (tools.left_down && shape.active()) {
        shape.move(session.sim, position, brush_settings(session));
        shape.finish(session.sim, session.history, left_action(session));
    }
    tools.left_down = false;
    tools.left_shapes = false;
}

void use_held_buttons(Session& session, bool left_down, bool left_held, bool right_held) {
    Toolbox& tools = session.tools;
    ShapeTool& shape = tools.shape_tool;
    if (!left_down) {
        end_left_gesture(session, session.mouse_pos);
    } else if (!tools.left_down && left_held) {
        tools.left_down = true;
        tools.left_shapes = begin_shape(session, session.mouse_pos);
    }
    if (left_held) {
        if (!tools.left_shapes) {
            stroke(session, left_action(session));
        } else if (shape.active()) {
            shape.move(session.sim, session.mouse_pos, brush_settings(session));
        }
    }
    if (right_held) {
        stroke(session, erase_action());
    }
}

void use_quick_press(Session& session, const InputFilter::Press& press) {
    if (press.button != sf::Mouse::Left) {
        dab(session, press.position, erase_action());
        return;
    }
    if (begin_shape(session, press.position)) {
        ShapeTool& shape = session.tools.shape_tool;
        if (shape.active()) {
            shape.finish(session.sim, session.history, left_action(session));
        }
        return;
    }
    dab(session, press.position, left_action(session));
}

void choose_material(Session& session, MaterialID material) {
    session.tools.cell_tool.reset();
    if (session.player && material != MaterialID::Air) {
        session.sidebar.bring_to_front(material, materials[material].base_color);
    }
    session.sidebar.select(material);
}

void choose_cell_tool(Session& session, CellTool tool) {
    session.tools.cell_tool = tool;
    session.status.show(cell_tool_status(tool));
}
