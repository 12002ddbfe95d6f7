#pragma once

#include "geometry/cell_mask.hpp"
#include "persistence/history.hpp"
#include "platform/values.hpp"
#include "sand/particle_simulation.hpp"
#include "tools/apply_edit.hpp"
#include "tools/edit.hpp"

#include <cstdint>
#include <optional>

// A shape dragged from the press to the release: a line of the brush, or a filled rectangle. The
// drag only previews it; the release does it, as one step of history.
class ShapeTool {
public:
    // The press, with `kind` Line or Rectangle, on the cell under the brush's centre at
    // `position`; nothing off the drawing.
    void press(const ParticleSimulation& sim, Edit::Cells kind, sf::Vector2i position,
               const BrushSettings& brush);
    // The drag: the shape now ends under `position` (kept where the position is off the drawing).
    void move(const ParticleSimulation& sim, sf::Vector2i position, const BrushSettings& brush);
    // The release: makes `edit`'s tool over the shape. Returns whether it changed anything.
    bool finish(ParticleSimulation& sim, History& history, const Edit& edit);
    void cancel() {
        start.reset();
        covered.clear();
    }

    bool active() const { return start.has_value(); }
    // The cells the shape covers now, for the preview.
    const CellMask& preview() const { return covered.marked(); }

private:
    void cover(const ParticleSimulation& sim, const Edit& edit);

    Edit::Cells shape = Edit::Cells::Line;
    std::optional<sf::Vector2i> start;
    sf::Vector2i end{0, 0};
    BrushSettings held;
    EditCells covered;
};
