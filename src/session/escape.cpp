#include "session/escape.hpp"

#include "input/held_keys.hpp"
#include "session/save_as.hpp"
#include "session/session.hpp"
#include "session/stamp_input.hpp"

#include <SFML/Window/Keyboard.hpp>

namespace {

using Key = sf::Keyboard::Key;

}  // namespace

const std::vector<EscapeCloser>& escape_closers() {
    static const std::vector<EscapeCloser> table = {
        {[](const Session& session) { return session.browser.is_open(); },
         [](Session& session) { session.browser.close(); }},
        // A paste shown, or a rectangle being dragged out to copy or cut.
        {stamp_in_hand,
         [](Session& session) {
             drop_stamp(session);
             session.status.show("stamp dropped");
         }},
        {[](const Session& session) { return session.save_as.has_value(); }, cancel_save_as},
        {[](const Session& session) { return session.panel.is_open(); },
         [](Session& session) { session.panel.close(); }},
        {[](const Session& session) { return session.key_guide.visible(); },
         [](Session& session) { session.key_guide.toggle(); }},
    };
    return table;
}

bool close_what_is_open(Session& session) {
    for (const EscapeCloser& closer : escape_closers()) {
        if (closer.open(session)) {
            closer.close(session);
            return true;
        }
    }
    return false;
}

const char* quit_question() {
    return "Quit? Escape or Enter quits (the world is kept for next time), any other key stays";
}

bool answer_escape(Session& session, const sf::Event& event) {
    if (event.type != sf::Event::KeyPressed || modifier_key(event.key.code)) {
        return false;
    }
    const bool escape = event.key.code == Key::Escape;

    // A held key's repeats answer nothing, nor does an Escape that went down in another program.
    // The press event counts, not the live state: a quick tap may be up again by now. The
    // filter has followed the live state up to this event.
    const bool fresh =
        !session.input.repeated() && (!escape || !session.input.escape_from_another_program());
    if (session.quit_asked) {
        if (fresh) {
            session.quit_asked = false;
            if (escape || event.key.code == Key::Enter) {
                session.window.close();
            }
        }
        session.swallow_text = true;
        return true;
    }
    if (!escape) {
        return false;
    }
    if (fresh && !close_what_is_open(session)) {
        session.quit_asked = true;
    }
    return true;
}
