#include "session/input.hpp"

#include "bindings/bindings.hpp"
#include "session/session.hpp"
#include "viewport/viewport.hpp"

#include <SFML/Window/Event.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>

namespace {

bool escape_held() {
    return sf::Keyboard::isKeyPressed(sf::Keyboard::Escape);
}

}  // namespace

void handle_events(Session& session) {
    sf::Event event;
    while (session.window.pollEvent(event)) {
        if (event.type == sf::Event::Closed || escape_held()) {
            session.window.close();
        }
        if (event.type == sf::Event::Resized) {
            edit_viewport(session.window, session.view,
                          {Session::picture_width, Session::picture_height});
        }
        for (const Binding& binding : bindings()) {
            if (binding_matches(binding, event)) {
                binding.action(session, event);
            }
        }
        // The window is already closed by then; leave the rest of the queue alone.
        if (event.type == sf::Event::KeyPressed && escape_held()) {
            break;
        }
    }
}

void paint_held_buttons(Session& session) {
    const bool left_held = sf::Mouse::isButtonPressed(sf::Mouse::Left);
    const bool right_held = sf::Mouse::isButtonPressed(sf::Mouse::Right);
    ParticleSimulation& sim = session.sim;
    if (!left_held && !right_held) {
        session.stroke_open = false;
    } else if (!session.stroke_open && sim.brush_reaches(session.brush_size, session.mouse_pos)) {
        session.history.record(sim, gen.get_state());
        session.stroke_open = true;
    }
    if (left_held) {
        sim.brush(session.brush_size, session.mouse_pos, session.sidebar.get_selected_of_index());
    }
    if (right_held) {
        sim.brush(session.brush_size, session.mouse_pos, MaterialID::Air);
    }
}
