#pragma once

#include "persistence/history.hpp"
#include "sand/particle_simulation.hpp"
#include "sand/particles.hpp"

#include <SFML/System/Vector2.hpp>

// The brush as a tool, with the moments every tool has: a press opens a stroke, each frame of the
// drag paints the square under the pointer, and the release ends the stroke. A stroke is one step
// of undo history, recorded before its first cell changes.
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
    // Both buttons are up, or the world was replaced under the stroke: painting on starts a new
    // step.
    void release() { stroke_open = false; }
    bool in_stroke() const { return stroke_open; }

private:
    // True from the first brush that reaches a cell until the release.
    bool stroke_open = false;
};
