#include "session/tool_input.hpp"

#include "input/held_keys.hpp"
#include "session/session.hpp"
#include "tools/wind_tool.hpp"

namespace {

Edit erase_action(const Session& session) {
    return Edit::paint(MaterialID::Air, false, brush_settings(session));
}

void stroke(Session& session, const Edit& edit) {
    session.brush_tool.drag(session.sim, session.history, session.mouse_pos, edit);
}

void dab(Session& session, sf::Vector2i position, const Edit& edit) {
    session.brush_tool.dab(session.sim, session.history, position, edit);
}

void fill_at(Session& session, sf::Vector2i position) {
    const std::optional<sf::Vector2i> cell = session.sim.get_geometry().cell_under(position);
    if (!cell) {
        return;
    }
    EditCells& fill = session.tools.fill_cells;
    fill.mark(session.sim, left_action(session).over(Edit::Cells::Fill, *cell, *cell));
    fill.make_as_step(session.sim, session.history);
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
                                       shift ? Edit::Cells::Line : Edit::Cells::Rectangle, position,
                                       brush_settings(session));
        return true;
    }
    return false;
}

bool blowing(const Session& session) {
    return session.tools.cell_tool == CellTool::Wind;
}

// The wind tool, while the left button is held: the air under the brush blows along the
// pointer's way since the last pass, for the pace's time of the steps the last pass took (a step
// a sixtieth of a second where the pace is a step a frame). The classic rules have no air: a
// press says so.
void blow(Session& session, bool left_held) {
    Toolbox& tools = session.tools;
    ParticleSimulation& sim = session.sim;
    const std::optional<sf::Vector2i> cell = sim.get_geometry().cell_under(session.mouse_pos);
    if (!left_held || !cell) {
        tools.wind_from.reset();
        return;
    }
    if (sim.get_rules() != Rules::Natural) {
        if (!tools.wind_from) {
            session.status.show("wind: the classic rules have no air to blow");
        }
    } else if (tools.wind_from) {
        const sf::Vector2i way = *cell - *tools.wind_from;
        const int rate = session.pace.rate();
        const float seconds = static_cast<float>(session.steps_last_pass) /
                              static_cast<float>(rate == Pace::one_step_a_frame ? 60 : rate);
        if (const std::optional<CellBlock> brush =
                sim.get_geometry().brush_block(session.brush_size, session.mouse_pos)) {
            blow_wind(sim.air_to_change(), *brush,
                      {static_cast<float>(way.x), static_cast<float>(way.y)}, seconds);
        }
    }
    tools.wind_from = *cell;
}

}  // namespace

BrushSettings brush_settings(const Session& session) {
    return {session.tools.shape, session.brush_size, !session.plain_run};
}

Edit left_action(const Session& session, double steps) {
    if (session.tools.cell_tool) {
        Edit edit = cell_tool_action(*session.tools.cell_tool, steps);
        edit.brush = brush_settings(session);
        return edit;
    }
    return Edit::paint(session.sidebar.get_selected_of_index(), session.tools.replace,
                       brush_settings(session));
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
    if (blowing(session)) {
        tools.left_down = left_down;
        blow(session, left_held);
        if (right_held) {
            stroke(session, erase_action(session));
        }
        return;
    }
    if (!left_down) {
        end_left_gesture(session, session.mouse_pos);
    } else if (!tools.left_down && left_held) {
        tools.left_down = true;
        // A shape begins where the button went down, which the pointer may have left by the
        // pass that reads the press; the plain run begins where the pointer is, as it always has.
        const std::optional<sf::Vector2i> pressed =
            session.plain_run ? std::nullopt : session.input.held_press_at(sf::Mouse::Left);
        tools.left_shapes = begin_shape(session, pressed.value_or(session.mouse_pos));
    }
    if (left_held) {
        if (!tools.left_shapes) {
            // Held, heat and cool act for the steps' worth of the time since the last pass.
            stroke(session, left_action(session, session.held_steps));
        } else if (shape.active()) {
            shape.move(session.sim, session.mouse_pos, brush_settings(session));
        }
    }
    if (right_held) {
        stroke(session, erase_action(session));
    }
}

void use_quick_press(Session& session, const InputFilter::Press& press) {
    if (press.button != sf::Mouse::Left) {
        dab(session, press.position, erase_action(session));
        return;
    }
    if (blowing(session)) {
        // A click too quick for a pass blows no way at all.
        return;
    }
    if (begin_shape(session, press.position)) {
        ShapeTool& shape = session.tools.shape_tool;
        if (shape.active()) {
            // A drag made whole between two passes ends where it was released; the plain run
            // keeps its shape at the press, as it always has.
            if (press.released && !session.plain_run) {
                shape.move(session.sim, press.release_position, brush_settings(session));
            }
            shape.finish(session.sim, session.history, left_action(session));
        }
        return;
    }
    dab(session, press.position, left_action(session));
}

void choose_material(Session& session, MaterialID material) {
    session.tools.cell_tool.reset();
    if (session.player && material != MaterialID::Air) {
        session.sidebar.bring_to_front(material,
                                       session.sim.get_catalogue().material(material).base_color);
    }
    session.sidebar.select(material);
}

void choose_cell_tool(Session& session, CellTool tool) {
    session.tools.cell_tool = tool;
    session.status.show(cell_tool_status(tool));
}
