/*
 * Turns a set of marked cells into coloured quads, either a border around the set or a solid
 * cover. Both functions walk the mask, take each cell's square from the grid geometry and append
 * float corners through one helper. They only fill the vertex array; drawing it is left to the
 * caller.
 */
#include "picture/mask_drawing.hpp"

#include <SFML/Graphics/Vertex.hpp>

namespace {

void add_quad(sf::VertexArray& quads, float left, float top, float right, float bottom,
              sf::Color color) {
    // The corners go round the edge in turn, because sf::Quads joins four successive vertices in
    // order; swapping two would cross the sides.
    quads.append(sf::Vertex({left, top}, color));
    quads.append(sf::Vertex({right, top}, color));
    quads.append(sf::Vertex({right, bottom}, color));
    quads.append(sf::Vertex({left, bottom}, color));
}

}  // namespace

void outline_cells(const GridGeometry& geometry, const CellMask& cells, sf::Color color,
                   float thickness, sf::VertexArray& quads) {
    // Clearing drops the vertices but not the primitive type, and a default sf::VertexArray holds
    // points, so the type is set here.
    quads.setPrimitiveType(sf::Quads);
    quads.clear();
    const float t = thickness;
    cells.for_each([&](sf::Vector2i cell) {
        const sf::IntRect square = geometry.square(cell);
        const float left = static_cast<float>(square.left);
        const float top = static_cast<float>(square.top);
        const float right = left + static_cast<float>(square.width);
        const float bottom = top + static_cast<float>(square.height);
        // Each band runs on past its corners, so that neighbouring bands meet over the gaps.
        if (!cells.has({cell.x - 1, cell.y})) {
            // With left 10 and t 2, this band spans x from 8 to 10.
            add_quad(quads, left - t, top - t, left, bottom + t, color);
        }
        if (!cells.has({cell.x + 1, cell.y})) {
            add_quad(quads, right, top - t, right + t, bottom + t, color);
        }
        if (!cells.has({cell.x, cell.y - 1})) {
            add_quad(quads, left - t, top - t, right + t, top, color);
        }
        if (!cells.has({cell.x, cell.y + 1})) {
            add_quad(quads, left - t, bottom, right + t, bottom + t, color);
        }
    });
}

void cover_cells(const GridGeometry& geometry, const CellMask& cells, sf::Color color,
                 sf::VertexArray& quads) {
    quads.setPrimitiveType(sf::Quads);
    quads.clear();
    // With a pitch of 5, a square at 10 is covered up to 15.
    const float pitch = static_cast<float>(geometry.pitch());
    cells.for_each([&](sf::Vector2i cell) {
        const sf::IntRect square = geometry.square(cell);
        const float left = static_cast<float>(square.left);
        const float top = static_cast<float>(square.top);
        // Over the gaps too, so that the shape reads as one piece.
        add_quad(quads, left, top, left + pitch, top + pitch, color);
    });
}
