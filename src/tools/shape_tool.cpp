/*
 * Holds a line or rectangle between a fixed first cell and a moving last one, marking its cells
 * again whenever it is dragged. The press sets the start, which the later calls need: without it
 * they do nothing.
 */
#include "tools/shape_tool.hpp"

// Reads start without a check, so callers test it first. The brush held from the last press or
// move replaces the edit's own.
void ShapeTool::cover(const ParticleSimulation& sim, const Edit& edit) {
    Edit shaped = edit.over(shape, *start, end);
    shaped.brush = held;
    covered.mark(sim, shaped);
}

void ShapeTool::press(const ParticleSimulation& sim, Edit::Cells kind, sf::Vector2i position,
                      const BrushSettings& brush) {
    start = sim.get_geometry().brush_centre(position);
    covered.clear();
    if (start) {
        shape = kind;
        end = *start;
        held = brush;
        cover(sim, Edit{});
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
    held = brush;
    cover(sim, Edit{});
}

bool ShapeTool::finish(ParticleSimulation& sim, History& history, const Edit& edit) {
    if (!start) {
        return false;
    }
    // The cells of a line or rectangle depend on the shape alone: marked again with the edit's
    // tool, they are the preview's.
    cover(sim, edit);
    // Cleared only after cover has read it; the marks stay in covered for the step below.
    start.reset();
    const bool changed = covered.make_as_step(sim, history);
    covered.clear();
    return changed;
}
