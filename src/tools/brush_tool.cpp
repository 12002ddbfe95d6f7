#include "tools/brush_tool.hpp"

void BrushTool::drag(ParticleSimulation& sim, History& history, int size, sf::Vector2i position,
                     MaterialID material) {
    if (!stroke_open && sim.brush_reaches(size, position)) {
        history.record(sim, gen.get_state());
        stroke_open = true;
    }
    sim.brush(size, position, material);
}

void BrushTool::dab(ParticleSimulation& sim, History& history, int size, sf::Vector2i position,
                    MaterialID material) {
    if (!stroke_open && sim.brush_reaches(size, position)) {
        history.record(sim, gen.get_state());
    }
    sim.brush(size, position, material);
}

bool BrushTool::cover(const ParticleSimulation& sim, const BrushSettings& brush,
                      sf::Vector2i position, bool along) {
    cells.reset(sim.get_size());
    const std::optional<sf::Vector2i> centre = sim.get_geometry().brush_centre(position);
    if (!centre) {
        last_centre.reset();
        return false;
    }
    const sf::Vector2i from = along && last_centre ? *last_centre : *centre;
    mark_line(cells, brush.shape, brush.size, from, *centre);
    if (along) {
        last_centre = *centre;
    }
    return true;
}

void BrushTool::use(ParticleSimulation& sim, History& history, const CellAction& action,
                    bool open) {
    // As the square brush always has, a stroke opens where the brush first reaches a cell.
    if (cells.empty()) {
        return;
    }
    if (!stroke_open) {
        history.record(sim, gen.get_state());
        stroke_open = open;
    }
    apply_action(sim, cells, action);
}

void BrushTool::drag_shaped(ParticleSimulation& sim, History& history, const BrushSettings& brush,
                            sf::Vector2i position, const CellAction& action) {
    if (cover(sim, brush, position, brush.continuous)) {
        use(sim, history, action, true);
    }
}

void BrushTool::dab_shaped(ParticleSimulation& sim, History& history, const BrushSettings& brush,
                           sf::Vector2i position, const CellAction& action) {
    if (cover(sim, brush, position, false)) {
        use(sim, history, action, false);
    }
}
