#include "session/input.hpp"

#include "session/bindings.hpp"
#include "session/browser_input.hpp"
#include "session/panel_input.hpp"
#include "session/rewind.hpp"
#include "session/session.hpp"
#include "session/stamp_input.hpp"
#include "session/tool_input.hpp"
#include "viewport/viewport.hpp"

#include <SFML/Window/Event.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>

#include <optional>

namespace {

const std::vector<Binding> no_bindings;

bool escape_held() {
    return sf::Keyboard::isKeyPressed(sf::Keyboard::Escape);
}

// ---- What Escape closes first in the player's program ----------------------------------------
// The one place that says it: the browser, then a stamp in the hand (a paste shown or a rectangle
// being dragged out). Whatever is open here Escape closes and does not quit; the Escape that
// closed it must be released before another can quit.
bool escape_has_work(const Session& session) {
    return session.browser.is_open() || stamp_in_hand(session);
}

// Closes the first of them on Escape's press: true when it did.
bool escape_closes_first(Session& session, const sf::Event& event) {
    if (event.type != sf::Event::KeyPressed || event.key.code != sf::Keyboard::Escape ||
        !escape_has_work(session)) {
        return false;
    }
    session.escape_closed_panel = true;
    if (session.browser.is_open()) {
        session.browser.close();
    } else {
        drop_stamp(session);
        session.status.show("stamp dropped");
    }
    return true;
}
// -----------------------------------------------------------------------------------------------

// Whether Escape quits now: never while the material panel is open, where it closes the panel,
// nor while the Escape that closed it is still held; nor while the browser or a stamp is open.
bool escape_quits(Session& session) {
    const bool down = escape_held();
    if (!down) {
        session.escape_closed_panel = false;
    }
    return session.input.escape_quits(down && !session.escape_closed_panel) &&
           !session.panel.is_open() && !escape_has_work(session);
}

// Where a button event happened, in picture coordinates; the filter keeps it for a quick press
// and for a release.
sf::Vector2i button_position(const Session& session, const sf::Event& event) {
    if (event.type != sf::Event::MouseButtonPressed &&
        event.type != sf::Event::MouseButtonReleased) {
        return {0, 0};
    }
    return map_pointer_to_picture(session.window, {event.mouseButton.x, event.mouseButton.y});
}

// A held key repeats as a release and a press at the same moment. The window library passes the
// release over when it finds the press behind it, but on a busy machine the press may not have
// arrived yet, and the release comes through as if the key had gone up. For Escape that would
// make a key held down since another program look pressed here afresh, and quit: a release of
// Escape while it is still down is taken for the repeat it is.
bool escape_repeat_release(const sf::Event& event) {
    return event.type == sf::Event::KeyReleased && event.key.code == sf::Keyboard::Escape &&
           escape_held();
}

}  // namespace

void handle_events(Session& session) {
    sf::Event event;
    InputFilter& input = session.input;
    while (session.window.pollEvent(event)) {
        if (escape_repeat_release(event)) {
            continue;
        }
        input.observe(event, button_position(session, event));
        if (event.type == sf::Event::KeyPressed) {
            session.start_hint.dismiss();
        }
        if (event.type == sf::Event::Closed || escape_quits(session)) {
            session.window.close();
        }
        if (event.type == sf::Event::Resized) {
            edit_viewport(session.window, session.view,
                          {Session::picture_width, Session::picture_height});
        }
        if (session.panel.is_open()) {
            handle_panel_event(session, event);
            continue;
        }
        if (escape_closes_first(session, event)) {
            continue;
        }
        if (session.browser.is_open()) {
            handle_browser_event(session, event);
            continue;
        }
        if (press_on_strip(session, event) || handle_stamp_event(session, event)) {
            continue;
        }
        for (const Binding& binding : bindings()) {
            if (binding_matches(binding, event, input.repeated())) {
                binding.action(session, event);
            }
        }
        for (const Binding& binding : session.player ? player_bindings() : no_bindings) {
            if (binding_matches(binding, event, input.repeated())) {
                binding.action(session, event);
            }
        }
        // The window is already closed by then; leave the rest of the queue alone.
        if (event.type == sf::Event::KeyPressed && escape_quits(session)) {
            break;
        }
    }
    // The open panel covers the status line's place: its message waits until the panel closes.
    session.status.hold(session.panel.is_open() || session.browser.is_open());
}

void paint_held_buttons(Session& session) {
    paint_buttons(session, sf::Mouse::isButtonPressed(sf::Mouse::Left),
                  sf::Mouse::isButtonPressed(sf::Mouse::Right));
}

void paint_buttons(Session& session, bool left_down, bool right_down) {
    // The buttons' state is the whole display's: it counts only with the focus and the pointer
    // here. A stroke lasts from press to release even where the pointer strays off the window.
    // Nothing paints under the open panel, nor with a press that went to it.
    const bool to_panel = session.panel.is_open() || session.browser.is_open() ||
                          stamp_in_hand(session) || session.buttons_to_panel;
    if (!left_down && !right_down) {
        session.buttons_to_panel = false;
    }
    const bool may_paint = session.input.may_paint() && !to_panel;
    // Held, a button paints once its press has been read: until then it may be a press that
    // the strip, the palette or the panel takes, which must paint nothing.
    const bool left_held = may_paint && left_down && session.input.pressed_here(sf::Mouse::Left);
    const bool right_held = may_paint && right_down && session.input.pressed_here(sf::Mouse::Right);
    // A release seen in the events ends the stroke, and the line or rectangle of the left button
    // where it was released, even where a new press in the same pass makes the buttons' state
    // look held throughout: the button held now begins anew, joined to nothing before it.
    if ((!left_down && !right_down) || session.input.stroke_ended()) {
        session.brush_tool.release();
    }
    if (const std::optional<sf::Vector2i> released = session.input.released_at(sf::Mouse::Left);
        released && left_down) {
        end_left_gesture(session, *released);
    }
    use_held_buttons(session, left_down && !to_panel, left_held, right_held);
    for (const InputFilter::Press& press : session.input.take_missed(left_held, right_held)) {
        if (!to_panel) {
            use_quick_press(session, press);
        }
    }
}
