#pragma once

#include "platform/values.hpp"
#include "sand/particles.hpp"
#include "tools/shapes.hpp"

#include <cstdint>

// How the brush is held: its shape and size, and whether a stroke joins each frame's position to
// the last one's (a stroke without gaps) or stamps only where the pointer is.
struct BrushSettings {
    BrushShape shape = BrushShape::Square;
    int size = 5;
    bool continuous = false;
};

// One change to the world's cells, as the window's tools make it and as the command line's edits
// name it: what it does (paint a material, Air erasing; heat; ignite), to which cells (the brush
// around a cell, a line of the brush, a filled rectangle, a fill of a region), with which brush,
// and whether paint goes over what is there or only into air.
struct Edit {
    enum class Tool : std::uint8_t { Paint, Heat, Ignite };
    enum class Cells : std::uint8_t { Brush, Line, Rectangle, Fill };

    Tool tool = Tool::Paint;
    MaterialID material = MaterialID::Air;
    bool replace = false;
    // Heat: the degrees added (negative: taken).
    float degrees = 0.0f;
    Cells cells = Cells::Brush;
    // The brush's centre, a line's or a rectangle's first cell, or the cell a fill starts from.
    sf::Vector2i from{0, 0};
    // A line's or a rectangle's other cell.
    sf::Vector2i to{0, 0};
    BrushSettings brush;

    static Edit paint(MaterialID material, bool replace, BrushSettings brush = {}) {
        Edit edit;
        edit.material = material;
        edit.replace = replace;
        edit.brush = brush;
        return edit;
    }
    static Edit heat(float degrees, BrushSettings brush = {}) {
        Edit edit;
        edit.tool = Tool::Heat;
        edit.degrees = degrees;
        edit.brush = brush;
        return edit;
    }
    static Edit ignite(BrushSettings brush = {}) {
        Edit edit;
        edit.tool = Tool::Ignite;
        edit.brush = brush;
        return edit;
    }

    // The same edit over other cells.
    Edit over(Cells kind, sf::Vector2i first, sf::Vector2i second) const {
        Edit edit = *this;
        edit.cells = kind;
        edit.from = first;
        edit.to = second;
        return edit;
    }
};
