#pragma once

#include "geometry/cell_mask.hpp"
#include "picture/grid_picture.hpp"

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/VertexArray.hpp>

struct Session;

// What a frame shows of a session: the grid, the brush's outline, the palette bar, the two
// overlay texts, the key guide and the status line. It only reads the session.
class FrameDrawing {
public:
    explicit FrameDrawing(const sf::Font& font);

    // Works out the grid's picture for the coming frame; runs on the thread that took the step.
    void prepare_grid(const Session& session);

    // Writes the two overlay texts for this pass, then draws the whole frame into the window.
    void draw(const Session& session, int fps);

private:
    // The brush's outline, square as always or the round shape's cells; and a dragged shape's
    // preview.
    void draw_tools(const Session& session);

    // Kept from frame to frame; it follows the world's size.
    GridPicture grid_picture;
    sf::Text general_info;
    sf::Text particle_info;
    // The round brush's cells and the quads drawn for it and for the preview, kept from frame to
    // frame.
    CellMask brush_cells;
    sf::VertexArray outline_quads;
    sf::VertexArray preview_quads;
};
