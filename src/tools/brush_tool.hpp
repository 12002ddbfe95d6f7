#pragma once

#include "persistence/history.hpp"
#include "platform/values.hpp"
#include "sand/particle_simulation.hpp"
#include "sand/particles.hpp"
#include "tools/apply_edit.hpp"
#include "tools/edit.hpp"

#include <optional>

// The brush as a tool, with the moments every tool has: a press opens a stroke, each frame of the
// drag paints under the pointer, and the release ends the stroke. A stroke is one step of undo
// history, recorded before its first cell changes.
class BrushTool {
public:
    // A frame with a painting button held: opens the stroke where the brush first reaches a
    // cell, then makes `edit` (its tool and brush) around the cell under the picture position,
    // and with a continuous brush along the segment from the last frame's cell, so that a fast
    // drag leaves no gap.
    void drag(ParticleSimulation& sim, History& history, sf::Vector2i position, const Edit& edit);
    // A press that came and went between two frames: one dab where it was pressed, a step of
    // history of its own unless a stroke is open.
    void dab(ParticleSimulation& sim, History& history, sf::Vector2i position, const Edit& edit);

    // The same with the square brush of `size` painting `material` (Air erases) into empty
    // cells, the plain run's brush.
    void drag(ParticleSimulation& sim, History& history, int size, sf::Vector2i position,
              MaterialID material) {
        drag(sim, history, position, square_paint(size, material));
    }
    void dab(ParticleSimulation& sim, History& history, int size, sf::Vector2i position,
             MaterialID material) {
        dab(sim, history, position, square_paint(size, material));
    }

    // Both buttons are up, or the world was replaced under the stroke: painting on starts a new
    // step.
    void release() {
        stroke_open = false;
        last_centre.reset();
    }
    bool in_stroke() const { return stroke_open; }

private:
    static Edit square_paint(int size, MaterialID material) {
        return Edit::paint(material, false, {BrushShape::Square, size, false});
    }
    // Marks the cells this frame covers; false where the position is off the drawing.
    bool cover(const ParticleSimulation& sim, sf::Vector2i position, const Edit& edit, bool along);
    void use(ParticleSimulation& sim, History& history, bool open);

    // True from the first brush that reaches a cell until the release.
    bool stroke_open = false;
    // The cell under the brush's centre last frame, while the stroke is on the drawing.
    std::optional<sf::Vector2i> last_centre;
    EditCells cells;
};
