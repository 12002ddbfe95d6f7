#pragma once

#include "browser/thumbnails.hpp"
#include "geometry/cell_mask.hpp"
#include "heat_legend/heat_legend.hpp"
#include "picture/grid_picture.hpp"
#include "screenshot/png_bands.hpp"
#include "text/sharp_text.hpp"
#include "ui/timeline_strip.hpp"

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/VertexArray.hpp>

struct Session;

// The colouring the grid is shown in: the standard one, or with the heat view on the temperature
// colouring, in the player's program the thermal scale.
CellColoring grid_coloring(const Session& session);

// What a frame shows of a session: the grid, the brush's outline, the palette bar, the two
// overlay texts, the key guide and the status line. It only reads the session. In the player's
// program the overlay says what it shows in words, below the world, and every text is drawn at
// the window's resolution.
class FrameDrawing {
public:
    explicit FrameDrawing(const sf::Font& font);

    // Works out the grid's picture for the coming frame; runs on the thread that took the step.
    void prepare_grid(const Session& session);

    // Writes the two overlay texts for this pass, then draws the whole frame into the window.
    void draw(const Session& session, int fps);

    // The world's picture alone, as the window shows it now: the grid's area at the window's
    // scale, in the colouring on screen, without the texts, frames and panels drawn over it.
    BandedPicture world_picture(const Session& session);
    // The timeline strip, where it shows.
    void draw_timeline(const Session& session);

private:
    // The brush's outline, square as always or the round shape's cells; and a dragged shape's
    // preview.
    void draw_tools(const Session& session);
    // The stamp in the hand: the rectangle being dragged out, or the stamp shown translucent where
    // a click would place it.
    void draw_stamp(const Session& session);
    // The two overlay texts of the plain program, and of the player's.
    void write_overlay(const Session& session, int fps);
    void write_player_overlay(const Session& session, int fps);

    // Kept from frame to frame; it follows the world's size.
    GridPicture grid_picture;
    sf::Text general_info;
    sf::Text particle_info;
    sf::Text player_info;
    sf::Text player_cell_info;
    SharpText sharp;
    // The thermal scale's key, shown with it.
    HeatLegend heat_legend;
    // The round brush's cells and the quads drawn for it and for the preview, kept from frame to
    // frame.
    CellMask brush_cells;
    sf::VertexArray outline_quads;
    sf::VertexArray preview_quads;
    sf::VertexArray stamp_quads;
    TimelineStrip timeline_strip;
    // The browser's pictures of its files, kept for as long as the window is open.
    ThumbnailCache thumbnails;
};
