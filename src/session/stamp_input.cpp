/*
 * Carries a stamp from the world to the hand and back. A copy or cut waits for a left press to set
 * the first corner and for the release to take the rectangle, which is kept both in
 * session.stamp.copied and as a file. A paste holds a stamp in session.stamp.shown, where R
 * changes it and each left click places it. The mode in session.stamp decides which of these an
 * event means, and with no mode handle_stamp_event takes nothing.
 */
#include "session/stamp_input.hpp"

#include "files/new_files.hpp"
#include "files/user_data.hpp"
#include "persistence/scene_file.hpp"
#include "persistence/scene_format.hpp"
#include "session/session.hpp"
#include "viewport/viewport.hpp"

#include <SFML/Window/Keyboard.hpp>

#include <algorithm>
#include <ctime>
#include <iostream>
#include <string>
#include <utility>

namespace {

// Tried one after another when stamps of the same second are there already.
constexpr int stamp_name_attempts = 100;

std::string cells_text(sf::Vector2i size) {
    return std::to_string(size.x) + " by " + std::to_string(size.y) + " cells";
}

// Keeps the stamp as a file of its own in the stamps folder: the status line's words on it.
std::string keep_stamp_file(const Session& session, const Stamp& stamp) {
    // The stamp is made into a small world of its own, so its file is encoded and saved just as a
    // scene is.
    const std::vector<std::uint8_t> bytes =
        encode_scene(stamp_world(stamp, session.sim.get_rules()), session.sim.get_catalogue());
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The name comes from the local time, and scene_file_missing tells which candidates are free.
    const std::string path = first_free_file_name(stamps_folder(), local, ".silt",
                                                  stamp_name_attempts, scene_file_missing);
    // A file that takes the name after that check is kept, and the save reports an error instead.
    if (const std::optional<std::string> error =
            save_scene_file(path, bytes, SaveMode::KeepExisting)) {
        std::cerr << save_failure_message(path, *error) << std::endl;
        // Either result starts with its own punctuation, because finish_grab joins it straight
        // onto "copied 4 by 3 cells".
        return "; it cannot be kept as a stamp: " + *error;
    }
    return ", kept as stamp " + scene_name(path);
}

sf::Vector2i cell_of(const Session& session, sf::Vector2i position) {
    return session.sim.get_geometry().cell_at(position);
}

sf::Vector2i event_position(const Session& session, const sf::Event::MouseButtonEvent& button) {
    // Events give window pixels; this turns them into the picture coordinates that cell_of works
    // from.
    return map_pointer_to_picture(session.window, {button.x, button.y});
}

void begin_grab(Session& session, StampHand::Mode mode, const char* what) {
    session.stamp.mode = mode;
    session.stamp.corner.reset();
    // A stroke or shape still under way is ended first, so that it does not go on during the drag.
    session.brush_tool.release();
    session.tools.shape_tool.cancel();
    session.status.show(std::string(what) +
                        ": drag a rectangle; Escape or the right button drops it");
}

// The rectangle from the press's cell to `position`'s, copied or cut.
void finish_grab(Session& session, sf::Vector2i position) {
    StampHand& hand = session.stamp;
    // The corner must be set: handle_stamp_event checks it before calling.
    const sf::Vector2i from = *hand.corner;
    const sf::Vector2i to = cell_of(session, position);
    // Read before the mode is cleared below, as both the choice of cut or copy and the final
    // message need it.
    const bool cut = hand.mode == StampHand::Mode::Cut;
    Stamp stamp =
        cut ? cut_stamp(session.sim, session.history, from, to) : copy_stamp(session.sim, from, to);
    hand.mode = StampHand::Mode::None;
    hand.corner.reset();
    if (stamp.empty()) {
        session.status.show("nothing copied: the rectangle lies off the world");
        return;
    }
    const bool only_air =
        std::all_of(stamp.cells.begin(), stamp.cells.end(),
                    [](const Particle& p) { return p.material == MaterialID::Air; });
    if (only_air) {
        // Nothing to place: no stamp is kept, and the last copy stays.
        session.status.show("nothing copied: the rectangle holds only air");
        return;
    }
    // The stamp is written and measured before it is moved into the hand. A failed write changes
    // only the message: Ctrl+V still has the copy.
    const std::string kept = keep_stamp_file(session, stamp);
    session.status.show(std::string(cut ? "cut " : "copied ") + cells_text(stamp.size) + kept +
                        "; Ctrl+V pastes");
    hand.copied = std::move(stamp);
}

void change_shown(Session& session, Stamp stamp) {
    session.stamp.shown = std::move(stamp);
}

void place(Session& session, sf::Vector2i position) {
    const Stamp& shown = session.stamp.shown;
    // The mode stays Paste, so the same stamp can be placed again; when nothing is placed, the
    // status line is left alone.
    if (place_stamp_as_step(session.sim, session.history, shown, stamp_corner(session, position))) {
        session.status.show("placed " + cells_text(shown.size) +
                            ": click again for another, Escape drops it");
    }
}

}  // namespace

void begin_copy(Session& session, const sf::Event&) {
    begin_grab(session, StampHand::Mode::Copy, "copy");
}

void begin_cut(Session& session, const sf::Event&) {
    begin_grab(session, StampHand::Mode::Cut, "cut");
}

void begin_paste(Session& session, const sf::Event&) {
    if (session.stamp.copied.empty()) {
        session.status.show("nothing to paste: Ctrl+C and a drag copies, K opens the stamps");
        return;
    }
    // Passed on as a copy, so turning or mirroring what is shown leaves the last copy as it was
    // taken.
    hold_stamp(session, session.stamp.copied);
}

void hold_stamp(Session& session, Stamp stamp) {
    session.brush_tool.release();
    session.tools.shape_tool.cancel();
    session.stamp.mode = StampHand::Mode::Paste;
    session.stamp.corner.reset();
    change_shown(session, std::move(stamp));
    session.status.show("paste: a click places it, R turns, Shift+R mirrors, Escape drops it");
}

bool stamp_in_hand(const Session& session) {
    return session.stamp.mode != StampHand::Mode::None;
}

void drop_stamp(Session& session) {
    // Only the mode and the corner go; the last copy stays for the next Ctrl+V.
    session.stamp.mode = StampHand::Mode::None;
    session.stamp.corner.reset();
}

sf::Vector2i stamp_corner(const Session& session, sf::Vector2i position) {
    const sf::Vector2i size = session.stamp.shown.size;
    // Halves round down: a stamp of 5 by 4 cells with the pointer on cell (10, 10) starts at (8,
    // 8) and covers columns 8 to 12 and rows 8 to 11.
    return cell_of(session, position) - sf::Vector2i(size.x / 2, size.y / 2);
}

bool handle_stamp_event(Session& session, const sf::Event& event) {
    StampHand& hand = session.stamp;
    if (hand.mode == StampHand::Mode::None) {
        return false;
    }
    const bool pasting = hand.mode == StampHand::Mode::Paste;
    switch (event.type) {
        case sf::Event::KeyPressed:
            // R belongs to the stamp only while pasting and without Ctrl, Alt or the system key;
            // other keys, Escape among them, are left to the caller.
            if (!pasting || event.key.code != sf::Keyboard::R || event.key.control ||
                event.key.alt || event.key.system) {
                return false;
            }
            // The changed stamp replaces the shown one, so each press builds on the last: two
            // presses of R make a half turn.
            change_shown(session, event.key.shift ? mirrored(hand.shown) : turned(hand.shown));
            return true;
        case sf::Event::MouseButtonPressed:
            // The press and the button held after it belong to the stamp: nothing paints.
            session.buttons_to_panel = true;
            if (event.mouseButton.button == sf::Mouse::Right) {
                drop_stamp(session);
                session.status.show("stamp dropped");
            } else if (event.mouseButton.button == sf::Mouse::Left) {
                const sf::Vector2i at = event_position(session, event.mouseButton);
                if (pasting) {
                    place(session, at);
                } else {
                    // Only the first corner is fixed here; the world is not read or cut until the
                    // button is released.
                    hand.corner = cell_of(session, at);
                }
            }
            return true;
        case sf::Event::MouseButtonReleased:
            // Without a corner the release belongs to a press made before the copy or cut began,
            // so it finishes nothing and is not taken.
            if (!pasting && hand.corner && event.mouseButton.button == sf::Mouse::Left) {
                finish_grab(session, event_position(session, event.mouseButton));
                return true;
            }
            return false;
        default:
            return false;
    }
}
