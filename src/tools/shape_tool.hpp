#pragma once

#include "geometry/cell_mask.hpp"
#include "persistence/history.hpp"
#include "platform/values.hpp"
#include "sand/particle_simulation.hpp"
#include "tools/brush_tool.hpp"
#include "tools/cell_action.hpp"

#include <cstdint>
#include <optional>

// A shape dragged from the press to the release: a line of the brush, or a filled rectangle. The
// drag only previews it; the release does it, as one step of history.
class ShapeTool {
public:
    enum class Kind : std::uint8_t { Line, Rectangle };

    // The press, on the cell under the brush's centre at `position`; nothing off the drawing.
    void press(const ParticleSimulation& sim, Kind kind, sf::Vector2i position,
               const BrushSettings& brush);
    // The drag: the shape now ends under `position` (kept where the position is off the drawing).
    void move(const ParticleSimulation& sim, sf::Vector2i position, const BrushSettings& brush);
    // The release: does `action` over the shape. Returns whether it changed anything.
    bool finish(ParticleSimulation& sim, History& history, const CellAction& action);
    void cancel() {
        start.reset();
        covered.clear();
    }

    bool active() const { return start.has_value(); }
    // The cells the shape covers now, for the preview.
    const CellMask& preview() const { return covered; }

private:
    Kind shape = Kind::Line;
    std::optional<sf::Vector2i> start;
    sf::Vector2i end{0, 0};
    CellMask covered;
};

// The cells of the line tool and the rectangle tool between two cells, as the window's drag and
// the command line both mark them.
void mark_shape(CellMask& mask, ShapeTool::Kind kind, const BrushSettings& brush, sf::Vector2i from,
                sf::Vector2i to);
