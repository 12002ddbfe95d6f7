#pragma once

#include "geometry/cell_mask.hpp"
#include "persistence/history.hpp"
#include "platform/values.hpp"
#include "sand/particle_simulation.hpp"
#include "sand/particles.hpp"
#include "tools/cell_action.hpp"
#include "tools/shapes.hpp"

#include <optional>

// How the brush is held: its shape and size, and whether a stroke joins each frame's position to
// the last one's (a stroke without gaps) or stamps only where the pointer is.
struct BrushSettings {
    BrushShape shape = BrushShape::Square;
    int size = 5;
    bool continuous = false;
};

// The brush as a tool, with the moments every tool has: a press opens a stroke, each frame of the
// drag paints under the pointer, and the release ends the stroke. A stroke is one step of undo
// history, recorded before its first cell changes.
class BrushTool {
public:
    // A frame with a painting button held: opens the stroke where the square first reaches a
    // cell, then paints `material` (Air erases) around the picture position.
    void drag(ParticleSimulation& sim, History& history, int size, sf::Vector2i position,
              MaterialID material);
    // A press that came and went between two frames: one dab where it was pressed, a step of
    // history of its own unless a stroke is open.
    void dab(ParticleSimulation& sim, History& history, int size, sf::Vector2i position,
             MaterialID material);

    // The same moments for any shape and any action: a frame of the stroke does `action` under
    // the brush at the picture position, and with `continuous` along the segment from the last
    // frame's position, so that a fast drag leaves no gap.
    void drag_shaped(ParticleSimulation& sim, History& history, const BrushSettings& brush,
                     sf::Vector2i position, const CellAction& action);
    void dab_shaped(ParticleSimulation& sim, History& history, const BrushSettings& brush,
                    sf::Vector2i position, const CellAction& action);

    // Both buttons are up, or the world was replaced under the stroke: painting on starts a new
    // step.
    void release() {
        stroke_open = false;
        last_centre.reset();
    }
    bool in_stroke() const { return stroke_open; }

private:
    // Marks the cells this frame covers; false where the position is off the drawing.
    bool cover(const ParticleSimulation& sim, const BrushSettings& brush, sf::Vector2i position,
               bool along);
    void use(ParticleSimulation& sim, History& history, const CellAction& action, bool open);

    // True from the first brush that reaches a cell until the release.
    bool stroke_open = false;
    // The cell under the brush's centre last frame, while the stroke is on the drawing.
    std::optional<sf::Vector2i> last_centre;
    CellMask cells;
};
