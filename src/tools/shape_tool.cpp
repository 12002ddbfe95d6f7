#include "tools/shape_tool.hpp"

void mark_shape(CellMask& mask, ShapeTool::Kind kind, const BrushSettings& brush, sf::Vector2i from,
                sf::Vector2i to) {
    if (kind == ShapeTool::Kind::Line) {
        mark_line(mask, brush.shape, brush.size, from, to);
    } else {
        mark_rectangle(mask, from, to);
    }
}

void ShapeTool::press(const ParticleSimulation& sim, Kind kind, sf::Vector2i position,
                      const BrushSettings& brush) {
    start = sim.get_geometry().brush_centre(position);
    covered.reset(sim.get_size());
    if (start) {
        shape = kind;
        end = *start;
        mark_shape(covered, shape, brush, *start, end);
    }
}

void ShapeTool::move(const ParticleSimulation& sim, sf::Vector2i position,
                     const BrushSettings& brush) {
    if (!start) {
        return;
    }
    if (const std::optional<sf::Vector2i> cell = sim.get_geometry().brush_centre(position)) {
        end = *cell;
    }
    covered.reset(sim.get_size());
    mark_shape(covered, shape, brush, *start, end);
}

bool ShapeTool::finish(ParticleSimulation& sim, History& history, const CellAction& action) {
    if (!start) {
        return false;
    }
    start.reset();
    const bool changed = apply_as_step(sim, history, covered, action);
    covered.clear();
    return changed;
}
