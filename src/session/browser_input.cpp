/*
 * Runs one browser for two jobs, opening a scene and taking a stamp. Each opener drops the stamp
 * in the hand and sets session.browsing before it opens the list; handle_browser_event reads that
 * value when a file is chosen and passes the path to open_scene or take_stamp. Both load the file
 * first and stop with a message on the status line if that fails.
 */
#include "session/browser_input.hpp"

#include "files/new_file_folder.hpp"
#include "files/user_data.hpp"
#include "persistence/scene_file.hpp"
#include "session/actions.hpp"
#include "session/session.hpp"
#include "session/stamp_input.hpp"
#include "session/window_scene.hpp"
#include "viewport/viewport.hpp"

#include <filesystem>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string folder_of(const std::string& path) {
    const fs::path parent = fs::path(path).parent_path();
    // A bare file name has an empty parent path, which here means the current folder.
    return parent.empty() ? "." : parent.string();
}

void open_scene(Session& session, const std::string& path) {
    SceneLoad load = load_scene_file(path, session.sim.get_catalogue());
    if (!load.world) {
        session.status.show(report_open_failure(path, load.error));
        return;
    }
    take_loaded_world(session, std::move(*load.world));
    // A stroke or shape begun in the old world must not carry on in the one just opened.
    session.brush_tool.release();
    session.tools.shape_tool.cancel();
    // Returns before session.scene is set, so the autosave's path does not become the open scene
    // and the title stays as it was.
    if (path == autosave_path()) {
        session.status.show("opened the autosave: Ctrl+Z takes it back");
        return;
    }
    session.scene = path;
    session.window.setTitle(window_title(session.scene));
    session.status.show("opened " + scene_name(path) + ": Ctrl+Z takes it back");
}

void take_stamp(Session& session, const std::string& path) {
    const SceneLoad load = load_scene_file(path, session.sim.get_catalogue());
    if (!load.world) {
        const std::string message = "cannot open stamp " + scene_name(path) + ": " + load.error;
        std::cerr << "siltbox: " << message << std::endl;
        session.status.show(message);
        return;
    }
    hold_stamp(session, stamp_of_world(*load.world));
}

}  // namespace

void open_scene_browser(Session& session, const sf::Event&) {
    drop_stamp(session);
    std::vector<std::string> folders = {new_file_folder(NewFileKind::Scene)};
    // Skipped when both names are the same, so that one folder is not handed over twice.
    if (session.scene && folder_of(*session.scene) != folders.front()) {
        folders.push_back(folder_of(*session.scene));
    }
    session.browsing = Session::Browsing::Scenes;
    session.browser.open("Open a scene", list_scene_files(folders, {autosave_path()}));
}

void open_stamp_library(Session& session, const sf::Event&) {
    drop_stamp(session);
    session.browsing = Session::Browsing::Stamps;
    session.browser.open("Stamps: a click takes one to place", list_scene_files({stamps_folder()}),
                         'k');
}

void handle_browser_event(Session& session, const sf::Event& event) {
    if (event.type == sf::Event::MouseButtonPressed) {
        // The press, and the button held on after it, belong to the browser.
        session.buttons_to_panel = true;
    }
    sf::Vector2i at = session.mouse_pos;
    if (event.type == sf::Event::MouseButtonPressed) {
        // A press is placed by its own coordinates, since the stored pointer position may come
        // from another moment; other events use the stored one.
        at = map_pointer_to_picture(session.window, {event.mouseButton.x, event.mouseButton.y});
    }
    const SceneBrowser::Outcome outcome = session.browser.handle(
        event, sf::Vector2f(static_cast<float>(at.x), static_cast<float>(at.y)));
    if (!outcome.chosen) {
        return;
    }
    if (session.browsing == Session::Browsing::Scenes) {
        open_scene(session, *outcome.chosen);
    } else {
        take_stamp(session, *outcome.chosen);
    }
}
