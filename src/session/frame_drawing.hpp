#pragma once

#include "picture/grid_picture.hpp"
#include "ui/timeline_strip.hpp"

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Text.hpp>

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

    // The timeline strip, where it shows.
    void draw_timeline(const Session& session);

private:
    // Kept from frame to frame; it follows the world's size.
    GridPicture grid_picture;
    sf::Text general_info;
    sf::Text particle_info;
    TimelineStrip timeline_strip;
};
