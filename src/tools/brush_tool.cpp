/*
 * Saves the world and the random generator's state to history before a brush that reaches a cell
 * paints, unless an open stroke already has its step.
 */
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
        // The stroke stays closed, so the next dab records again.
        history.record(sim, gen.get_state());
    }
    sim.brush(size, position, material);
}
