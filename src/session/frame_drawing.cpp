#include "session/frame_drawing.hpp"

#include "overlay/overlay.hpp"
#include "session/rewind.hpp"
#include "session/session.hpp"
#include "ui/palette.hpp"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/RenderStates.hpp>

#include <string>

namespace {

const std::string& paused_info(bool paused) {
    static const std::string when_paused = "paused\n";
    static const std::string when_running = "\n";
    return paused ? when_paused : when_running;
}

const std::string& display_mode_info(bool heat_view) {
    static const std::string heat = "temperature";
    static const std::string standard = "standard";
    return heat_view ? heat : standard;
}

}  // namespace

FrameDrawing::FrameDrawing(const sf::Font& font)
    : general_info("", font, 15), particle_info("", font, 15), timeline_strip(font) {
    general_info.setPosition(15.0f, 268.0f);
    particle_info.setPosition(450.0f, 288.0f);
}

void FrameDrawing::prepare_grid(const Session& session) {
    grid_picture.prepare(session.sim, session.heat_view);
}

void FrameDrawing::draw(const Session& session, int fps) {
    const ParticleSimulation& sim = session.sim;
    const MaterialID selected = session.sidebar.get_selected_of_index();
    general_info.setString(compose_general_info(paused_info(session.paused),
                                                materials[selected].identifier,
                                                display_mode_info(session.heat_view), fps,
                                                session.playback_speed, sim.get_particle_count()));
    particle_info.setString(compose_particle_info(sim.get_particle_information(session.mouse_pos)));

    sf::RenderWindow& window = session.window;
    window.clear(sf::Color(0, 0, 0, 255));
    sim.draw_sfml(window, session.heat_view, grid_picture);
    sim.draw_brush_outline_sfml(window, session.brush_size, session.mouse_pos);
    session.sidebar.draw_sfml(window, palette_square_size, palette_padding);
    window.draw(particle_info, sf::RenderStates::Default);
    window.draw(general_info, sf::RenderStates::Default);
    draw_timeline(session);
    session.key_guide.draw(window);
    session.panel.draw(window, sf::Vector2f(static_cast<float>(session.mouse_pos.x),
                                            static_cast<float>(session.mouse_pos.y)));
    // Last, so that what just happened shows even over the guide.
    session.status.draw(window);
}

void FrameDrawing::draw_timeline(const Session& session) {
    if (strip_shown(session)) {
        const Timeline& timeline = session.timeline;
        timeline_strip.draw(session.window, timeline.first_step(), timeline.last_step(),
                            timeline.position());
    }
}
