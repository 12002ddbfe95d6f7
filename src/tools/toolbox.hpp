#pragma once

#include "tools/apply_edit.hpp"
#include "tools/brush_tool.hpp"
#include "tools/shape_tool.hpp"
#include "tools/shapes.hpp"
#include "tools/temperature_tool.hpp"

#include <optional>

// The window's tools beyond the brush's stroke: the brush's shape, whether tools paint over what
// is there, the tool that changes cells instead of painting, and the gestures of the left button
// with Shift (a line), Ctrl (a rectangle) and Ctrl+Shift (a fill).
struct Toolbox {
    BrushShape shape = BrushShape::Square;
    bool replace = false;
    // Heat, cool or ignite in place of the selected material, until a material is chosen.
    std::optional<CellTool> cell_tool;
    ShapeTool shape_tool;
    EditCells fill_cells;
    // The left button was down at the last pass, and what its press began.
    bool left_down = false;
    bool left_shapes = false;
    // The cell under the pointer at the last pass of a wind drag, which this pass's blows from.
    std::optional<sf::Vector2i> wind_from;
};
