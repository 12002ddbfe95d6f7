#include "tools/brush_tool.hpp"

bool BrushTool::cover(const ParticleSimulation& sim, sf::Vector2i position, const Edit& edit,
                      bool along) {
    const std::optional<sf::Vector2i> centre = sim.get_geometry().brush_centre(position);
    if (!centre) {
        cells.clear();
        last_centre.reset();
        return false;
    }
    // A stamp is the brush around one cell; a segment, the line of the brush from the last one.
    if (along && last_centre) {
        cells.mark(sim, edit.over(Edit::Cells::Line, *last_centre, *centre));
    } else {
        cells.mark(sim, edit.over(Edit::Cells::Brush, *centre, *centre));
    }
    if (along) {
        last_centre = *centre;
    }
    return true;
}

void BrushTool::use(ParticleSimulation& sim, History& history, bool open) {
    // As the square brush always has, a stroke opens where the brush first reaches a cell.
    if (cells.empty()) {
        return;
    }
    if (!stroke_open) {
        history.record(sim, gen.get_state());
        stroke_open = open;
    }
    cells.make(sim);
}

void BrushTool::drag(ParticleSimulation& sim, History& history, sf::Vector2i position,
                     const Edit& edit) {
    if (cover(sim, position, edit, edit.brush.continuous)) {
        use(sim, history, true);
    }
}

void BrushTool::dab(ParticleSimulation& sim, History& history, sf::Vector2i position,
                    const Edit& edit) {
    if (cover(sim, position, edit, false)) {
        use(sim, history, false);
    }
}
