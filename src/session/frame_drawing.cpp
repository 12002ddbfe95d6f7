/*
 * Paints one pass of the session's window, from the world's grid at the bottom to the status line
 * on top. The grid's picture is prepared first and the overlay texts are rewritten from the
 * session at the start of a draw; then everything goes into the window in a fixed order, where
 * whatever is drawn later covers what came before. The session's player flag picks between two
 * sets of texts and between sharp and plain text drawing. Texts, masks and vertex arrays are
 * members refilled from frame to frame, while the session itself is only read.
 */
#include "session/frame_drawing.hpp"

#include "overlay/overlay.hpp"
#include "overlay/player_overlay.hpp"
#include "panel/panel_layout.hpp"
#include "picture/mask_drawing.hpp"
#include "screenshot/screenshot.hpp"
#include "session/autosave.hpp"
#include "session/escape.hpp"
#include "session/rewind.hpp"
#include "session/save_as.hpp"
#include "session/session.hpp"
#include "session/stamp_input.hpp"
#include "text/drawn_text.hpp"
#include "ui/palette.hpp"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/RenderStates.hpp>

#include <algorithm>
#include <string>

namespace {

// Both strings are static because a reference to one is returned, and each holds one newline, so
// pausing does not change how many lines this part brings.
const std::string& paused_info(bool paused) {
    static const std::string when_paused = "paused\n";
    static const std::string when_running = "\n";
    return paused ? when_paused : when_running;
}

// Tests the views in the same order as grid_coloring, pressure before heat; the two must agree, or
// the text would name another view than the one on screen.
const std::string& display_mode_info(const Session& session) {
    static const std::string heat = "temperature";
    static const std::string standard = "standard";
    static const std::string pressure = "pressure";
    if (session.pressure_view) {
        return pressure;
    }
    return session.heat_view ? heat : standard;
}

}  // namespace

// With both views switched on, pressure wins: pressure_view and heat_view together give Pressure,
// also in the player's program. Besides choosing the grid's colours, the answer decides in draw
// whether the heat legend appears.
CellColoring grid_coloring(const Session& session) {
    if (session.pressure_view) {
        return CellColoring::Pressure;
    }
    if (!session.heat_view) {
        return CellColoring::Standard;
    }
    return session.player ? CellColoring::Thermal : CellColoring::Temperature;
}

// Shows one prompt at a time, by precedence: a name being typed hides the quit question, and that
// hides the offer to resume.
std::string waiting_prompt(const Session& session) {
    if (session.save_as) {
        return save_as_line(session);
    }
    if (session.quit_asked) {
        return quit_question();
    }
    if (session.resume_offer) {
        return resume_question();
    }
    return "";
}

// The texts keep a pointer to the font rather than a copy, so the font must outlive this object.
FrameDrawing::FrameDrawing(const sf::Font& font)
    : general_info("", font, 15),
      particle_info("", font, 15),
      player_info("", font, PlayerOverlayPlace::text_size),
      player_cell_info("", font, PlayerOverlayPlace::text_size),
      heat_legend(font),
      timeline_strip(font),
      thumbnails({SceneBrowser::thumbnail_width, SceneBrowser::thumbnail_height}),
      prompt(font) {
    // Positions are set once here; the write functions replace only the strings.
    general_info.setPosition(15.0f, 268.0f);
    particle_info.setPosition(450.0f, 288.0f);
    player_info.setPosition(PlayerOverlayPlace::general_left, PlayerOverlayPlace::top);
    player_cell_info.setPosition(PlayerOverlayPlace::cell_left, PlayerOverlayPlace::top);
}

void FrameDrawing::prepare_grid(const Session& session) {
    grid_picture.prepare(session.sim, grid_coloring(session));
}

// Gathers all the squares into one vertex array, so the whole stamp costs a single draw call
// however many cells it covers.
void FrameDrawing::draw_stamp(const Session& session) {
    const StampHand& hand = session.stamp;
    const GridGeometry& geometry = session.sim.get_geometry();
    stamp_quads.setPrimitiveType(sf::Quads);
    stamp_quads.clear();
    // Adds one cell as four vertices. They must run round the edge, here top left, top right,
    // bottom right, bottom left: in a crossed order the quad would not fill its square.
    const auto square = [&](sf::Vector2i cell, sf::Color color) {
        const sf::IntRect at = geometry.square(cell);
        const float left = static_cast<float>(at.left);
        const float top = static_cast<float>(at.top);
        const float right = left + static_cast<float>(at.width);
        const float bottom = top + static_cast<float>(at.height);
        stamp_quads.append(sf::Vertex({left, top}, color));
        stamp_quads.append(sf::Vertex({right, top}, color));
        stamp_quads.append(sf::Vertex({right, bottom}, color));
        stamp_quads.append(sf::Vertex({left, bottom}, color));
    };
    const sf::Vector2i pointer_cell = geometry.cell_at(session.mouse_pos);
    if (hand.mode == StampHand::Mode::Paste) {
        const sf::Vector2i corner = stamp_corner(session, session.mouse_pos);
        for (int y = 0; y < hand.shown.size.y; ++y) {
            for (int x = 0; x < hand.shown.size.x; ++x) {
                const Particle& cell = hand.shown.at(x, y);
                const sf::Vector2i at = corner + sf::Vector2i(x, y);
                // Air is left out so that the world shows through the stamp's gaps, and a stamp
                // hanging over the world's edge loses the cells outside it.
                if (cell.material != MaterialID::Air && geometry.contains(at)) {
                    sf::Color color = cell.color;
                    color.a = 150;
                    square(at, color);
                }
            }
        }
    } else {
        // The rectangle from the press's cell to the pointer's, or the pointer's cell alone
        // before the press.
        const sf::Vector2i from = hand.corner.value_or(pointer_cell);
        const sf::Vector2i size = geometry.size();
        // The drag may run in either direction, so the lower and higher ends are sorted out first
        // and then cut to the grid. Pressed at column 8 with the pointer at 3, it covers columns 3
        // to 8; with the pointer at -2, columns 0 to 8. A rectangle wholly outside leaves the loop
        // empty.
        for (int y = std::max(std::min(from.y, pointer_cell.y), 0);
             y <= std::min(std::max(from.y, pointer_cell.y), size.y - 1); ++y) {
            for (int x = std::max(std::min(from.x, pointer_cell.x), 0);
                 x <= std::min(std::max(from.x, pointer_cell.x), size.x - 1); ++x) {
                square({x, y}, sf::Color(120, 200, 255, 90));
            }
        }
    }
    session.window.draw(stamp_quads);
}

// Shows one tool only, the first that applies: a stamp in the hand, a shape being dragged, the
// square brush, then the round one.
void FrameDrawing::draw_tools(const Session& session) {
    if (stamp_in_hand(session)) {
        draw_stamp(session);
        return;
    }
    const ParticleSimulation& sim = session.sim;
    sf::RenderWindow& window = session.window;
    const GridGeometry& geometry = sim.get_geometry();
    const ShapeTool& shape = session.tools.shape_tool;
    if (shape.active()) {
        // The translucent fill goes first so that the red outline lies over it.
        cover_cells(geometry, shape.preview(), sf::Color(255, 255, 255, 90), preview_quads);
        window.draw(preview_quads);
        outline_cells(geometry, shape.preview(), sf::Color(255, 0, 0, 255), 2.0f, outline_quads);
        window.draw(outline_quads);
        return;
    }
    if (session.tools.shape == BrushShape::Square) {
        sim.draw_brush_outline_sfml(window, session.brush_size, session.mouse_pos);
        return;
    }
    // Without a centre cell for the pointer there is nothing to outline.
    const std::optional<sf::Vector2i> centre = geometry.brush_centre(session.mouse_pos);
    if (!centre) {
        return;
    }
    // The mask is sized to the world anew each time, before the brush is marked in it.
    brush_cells.reset(sim.get_size());
    mark_brush(brush_cells, BrushShape::Round, session.brush_size, *centre);
    outline_cells(geometry, brush_cells, sf::Color(255, 0, 0, 255), 2.0f, outline_quads);
    window.draw(outline_quads);
}

void FrameDrawing::write_overlay(const Session& session, int fps) {
    const ParticleSimulation& sim = session.sim;
    const MaterialID selected = session.sidebar.get_selected_of_index();
    const std::optional<CellTool> tool = session.tools.cell_tool;
    // A chosen cell tool takes the place of the selected material's identifier.
    general_info.setString(compose_general_info(
        paused_info(session.paused),
        tool ? cell_tool_status(*tool) : sim.get_catalogue().material(selected).identifier,
        display_mode_info(session), fps, session.playback_speed, sim.get_particle_count()));
    particle_info.setString(compose_particle_info(sim.get_particle_information(session.mouse_pos)));
}

// Gathers the session's state into a PlayerInfo for the first text; the second describes the cell
// under the pointer.
void FrameDrawing::write_player_overlay(const Session& session, int fps) {
    const ParticleSimulation& sim = session.sim;
    const Catalogue& catalogue = sim.get_catalogue();
    const std::optional<CellTool> tool = session.tools.cell_tool;
    PlayerInfo info;
    info.paused = session.paused;
    info.chosen = tool ? cell_tool_status(*tool)
                       : panel_name(catalogue, session.sidebar.get_selected_of_index());
    info.round_brush = session.tools.shape == BrushShape::Round;
    info.brush_size = session.brush_size;
    info.replace = session.tools.replace;
    info.heat_view = session.heat_view;
    info.rate = session.pace.rate();
    info.fps = fps;
    // The playback speed is given here as the frame limit, while the rate above comes from the
    // pace.
    info.frame_limit = session.playback_speed;
    info.particles = sim.get_particle_count();
    player_info.setString(compose_player_info(info));
    const std::optional<MaterialID> under = sim.material_at(session.mouse_pos);
    const ParticleInformation cell = sim.get_particle_information(session.mouse_pos);
    // Needs both a material and a valid particle, and tests the optional before reading it.
    // Otherwise the text is emptied, so the last cell's words do not linger once the pointer has
    // left it.
    player_cell_info.setString(
        under && cell.valid_particle
            ? drawn_text(compose_player_cell_info(panel_name(catalogue, *under), cell.temp))
            : sf::String());
}

// The order of the calls is the stacking order: moving one changes what covers what.
void FrameDrawing::draw(const Session& session, int fps) {
    const ParticleSimulation& sim = session.sim;
    const bool player = session.player;
    if (player) {
        write_player_overlay(session, fps);
    } else {
        write_overlay(session, fps);
    }
    // The player's program draws its texts at the window's resolution; the plain one as it
    // always has, through the picture's view.
    SharpText* const sharp_text = player ? &sharp : nullptr;

    sf::RenderWindow& window = session.window;
    window.clear(sf::Color(0, 0, 0, 255));
    grid_picture.draw(sim, window, grid_coloring(session));
    // Under the open panel the buttons paint nothing, so no frame claims cells there.
    if (!session.panel.is_open() && !session.browser.is_open()) {
        draw_tools(session);
    }
    session.sidebar.draw_sfml(window, palette_square_size, palette_padding);
    if (player) {
        sharp.draw(window, player_cell_info);
        sharp.draw(window, player_info);
    } else {
        window.draw(particle_info, sf::RenderStates::Default);
        window.draw(general_info, sf::RenderStates::Default);
    }
    // True only in the player's program, with the heat view on and the pressure view off.
    if (grid_coloring(session) == CellColoring::Thermal) {
        heat_legend.draw(window, sharp_text);
    }
    draw_timeline(session);
    session.start_hint.draw(window, sharp_text);
    session.key_guide.draw(window, sharp_text);
    session.panel.draw(window,
                       sf::Vector2f(static_cast<float>(session.mouse_pos.x),
                                    static_cast<float>(session.mouse_pos.y)),
                       sharp_text);
    session.browser.draw(window, thumbnails);
    // Comes after the panel and the browser, so a waiting question stays visible over them.
    if (session.player) {
        prompt.show(waiting_prompt(session));
        prompt.draw(window);
    }
    // Last, so that what just happened shows even over the guide; below the open panel rather
    // than across its frame.
    session.status.draw(window, sharp_text);
}

// Draws the grid again into the targets it is handed instead of copying the window, which is what
// keeps the overlays out.
BandedPicture FrameDrawing::world_picture(const Session& session) {
    const sf::Vector2i extent = session.sim.get_geometry().extent();
    const sf::FloatRect area(0.0f, 0.0f, static_cast<float>(extent.x),
                             static_cast<float>(extent.y));
    return area_bands(session.window, area, [&](sf::RenderTarget& target) {
        grid_picture.draw(session.sim, target, grid_coloring(session));
    });
}

// The place comes from strip_place, which press_on_strip also uses to test a click, so the strip
// is pressed where it is seen.
void FrameDrawing::draw_timeline(const Session& session) {
    if (strip_shown(session)) {
        const Timeline& timeline = session.timeline;
        timeline_strip.draw(session.window, timeline.first_step(), timeline.last_step(),
                            timeline.position(), strip_place(session),
                            session.player ? &sharp : nullptr);
    }
}
