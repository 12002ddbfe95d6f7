/*
 * Lets the player type a name in the window and writes the world under it as a new scene. Opening
 * the field fills session.save_as, which holds the name and its folder and also marks that typing
 * is under way. While it is set, type_save_as edits the name from text and key events and hands
 * Enter to save_typed and Escape to cancel_save_as. A finished save or a cancel empties the field;
 * a refused or failed save leaves it as it was.
 */
#include "session/save_as.hpp"

#include "files/new_file_folder.hpp"
#include "files/scene_names.hpp"
#include "persistence/scene_file.hpp"
#include "session/session.hpp"
#include "session/window_scene.hpp"

#include <SFML/Window/Keyboard.hpp>

#include <unistd.h>

#include <iostream>

namespace {

std::string utf8_of(const sf::String& text) {
    const std::basic_string<sf::Uint8> bytes = text.toUtf8();
    return std::string(bytes.begin(), bytes.end());
}

std::string folder_of(const std::string& path) {
    // What stands before the last slash: "a/b" gives "a", "/b" keeps the root "/" instead of an
    // empty string, and a bare "b" gives ".".
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Saves the typed name; on success the field closes and the scene is the one saved.
void save_typed(Session& session) {
    // A copy, since the field that owns the folder is emptied before the last message uses it.
    const std::string folder = session.save_as->folder;
    const NamedScene named = name_scene(utf8_of(session.save_as->name), folder);
    if (!named.refusal.empty()) {
        session.status.show("cannot save: " + named.refusal);
        return;
    }
    if (!scene_file_missing(named.path)) {
        session.status.show("cannot save: " + scene_name(named.path) +
                            " is there already; type another name");
        return;
    }
    // A file that takes the name meanwhile is kept, and this save fails.
    const std::optional<std::string> error = save_scene_file(
        named.path, encode_scene(capture_world(session.sim, gen), session.sim.get_catalogue()),
        SaveMode::KeepExisting);
    if (error) {
        const std::string message = save_failure_message(named.path, *error);
        std::cerr << message << std::endl;
        session.status.show(without_program(message));
        return;
    }
    // Reached only once the file is written, so a failed save leaves the open scene and the title
    // unchanged.
    session.scene = named.path;
    session.save_as.reset();
    session.window.setTitle(window_title(session.scene));
    session.status.show("saved " + path_in_folder(folder, scene_name(named.path)));
}

}  // namespace

std::string save_as_folder(const Session& session) {
    if (session.scene) {
        const std::string folder = folder_of(*session.scene);
        if (::access(folder.c_str(), W_OK) == 0) {
            return folder;
        }
    }
    return new_file_folder(NewFileKind::Scene);
}

void open_save_as(Session& session, const sf::Event&) {
    // Asked once: the folder stays the same while the name is typed.
    session.save_as = SaveAsField{sf::String(), save_as_folder(session)};
}

void cancel_save_as(Session& session) {
    session.save_as.reset();
    session.status.show("not saved");
}

bool type_save_as(Session& session, const sf::Event& event) {
    if (!session.save_as) {
        return false;
    }
    sf::String& name = session.save_as->name;
    if (event.type == sf::Event::TextEntered) {
        const sf::Uint32 c = event.text.unicode;
        // Backspace, Enter and Escape can arrive as text too (0x08, 0x0d, 0x1b); they are taken
        // but add nothing to the name.
        if (!session.swallow_text && c >= 0x20 && c != 0x7f) {
            name += sf::String(c);
        }
        session.swallow_text = false;
        return true;
    }
    if (event.type != sf::Event::KeyPressed) {
        return false;
    }
    session.swallow_text = false;
    if (event.key.code == sf::Keyboard::BackSpace) {
        if (!name.isEmpty()) {
            // The size is unsigned: without the test for an empty name, minus one would wrap
            // round.
            name.erase(name.getSize() - 1);
        }
    } else if (event.key.code == sf::Keyboard::Enter && !session.input.repeated()) {
        // Repeats of a held Enter are taken but do not save again; Backspace does repeat.
        save_typed(session);
    } else if (event.key.code == sf::Keyboard::Escape && !session.input.repeated()) {
        cancel_save_as(session);
    }
    return true;
}

std::string save_as_line(const Session& session) {
    if (!session.save_as) {
        return "";
    }
    const std::string& folder = session.save_as->folder;
    return "Save as: " + utf8_of(session.save_as->name) + "_\nin " +
           (folder == "." ? "the working folder" : folder) + "; Enter saves, Escape gives up";
}
