#pragma once

#include "geometry/cell_mask.hpp"
#include "geometry/grid_geometry.hpp"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/VertexArray.hpp>

// A set of cells drawn over the picture, as quads into a vertex array kept from frame to frame
// (cleared first; it keeps its room, so a frame allocates only when a set grows past the largest
// yet).

// A band of `thickness` units just outside the set: along every side of a marked cell whose
// neighbour across it is not marked. For a square block it is the frame the square brush has
// always had.
void outline_cells(const GridGeometry& geometry, const CellMask& cells, sf::Color color,
                   float thickness, sf::VertexArray& quads);

// Every marked cell's square in `color`.
void cover_cells(const GridGeometry& geometry, const CellMask& cells, sf::Color color,
                 sf::VertexArray& quads);
