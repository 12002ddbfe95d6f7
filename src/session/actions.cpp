#include "session/actions.hpp"

#include "files/new_file_folder.hpp"

#include "controls/controls.hpp"
#include "persistence/scene_file.hpp"
#include "screenshot/screenshot.hpp"
#include "session/session.hpp"
#include "session/window_scene.hpp"
#include "ui/palette.hpp"

#include <ctime>
#include <iostream>
#include <optional>
#include <string>
#include <utility>

namespace {

std::string steps_left(std::size_t count, const char* what) {
    return std::to_string(count) + (count == 1 ? " step" : " steps") + " left to " + what;
}

// Puts back a world that undo or redo returned, or says there was none.
void restore_step(Session& session, std::optional<World> world, const std::string& done,
                  const char* nothing) {
    if (!world) {
        session.status.show(nothing);
        return;
    }
    restore_world(std::move(*world), session.sim, gen);
    // Painting on with the button still held starts a new step.
    session.brush_tool.release();
    session.status.show(done);
}

}  // namespace

void select_square(Session& session, const sf::Event&) {
    session.sidebar.handle_click(session.mouse_pos, session.window, palette_square_size,
                                 palette_padding);
}

void pick_material(Session& session, const sf::Event&) {
    if (const std::optional<MaterialID> picked = session.sim.material_at(session.mouse_pos)) {
        session.sidebar.select(*picked);
    }
}

void resize_brush(Session& session, const sf::Event& event) {
    session.brush_size = next_brush_size(session.brush_size, event.mouseWheelScroll.delta);
}

void open_panel(Session& session, const sf::Event&) {
    session.panel.open();
}

void toggle_pause(Session& session, const sf::Event&) {
    session.paused = !session.paused;
    session.rewind.target.reset();
}

void step_once(Session& session, const sf::Event&) {
    if (session.paused) {
        session.rewind.target.reset();
        session.timeline.step(session.sim);
    }
}

void limit_frame_rate(Session& session, const sf::Event& event) {
    const int limit = frame_limit_for_character(event.text.unicode);
    if (limit >= 0) {
        session.playback_speed = limit;
        session.window.setFramerateLimit(static_cast<unsigned>(limit));
    }
}

void toggle_heat_view(Session& session, const sf::Event&) {
    session.heat_view = !session.heat_view;
}

void undo(Session& session, const sf::Event&) {
    std::optional<World> world = session.history.undo(session.sim, gen.get_state());
    restore_step(session, std::move(world),
                 "undone: " + steps_left(session.history.undo_steps(), "undo"), "nothing to undo");
}

void redo(Session& session, const sf::Event&) {
    std::optional<World> world = session.history.redo(session.sim, gen.get_state());
    restore_step(session, std::move(world),
                 "redone: " + steps_left(session.history.redo_steps(), "redo"), "nothing to redo");
}

void save(Session& session, const sf::Event&) {
    session.status.show(save_world(session.scene, capture_world(session.sim, gen)));
    session.window.setTitle(window_title(session.scene));
}

void revert(Session& session, const sf::Event&) {
    SceneLoad reverted = revert_world(session.scene);
    if (!reverted.world) {
        session.status.show(session.scene ? report_open_failure(*session.scene, reverted.error)
                                          : reverted.error);
        return;
    }
    // A revert that changes nothing is no step to undo.
    if (*reverted.world != capture_world(session.sim, gen)) {
        session.history.record(session.sim, gen.get_state());
    }
    restore_world(std::move(*reverted.world), session.sim, gen);
    // The file's world begins a timeline of its own.
    session.timeline.restart(session.sim, gen.get_state());
    session.rewind.target.reset();
    session.status.show("opened " + scene_name(*session.scene));
}

void request_screenshot(Session& session, const sf::Event&) {
    session.screenshot_requested = true;
}

void toggle_guide(Session& session, const sf::Event&) {
    session.key_guide.toggle();
}

void take_requested_screenshot(Session& session) {
    if (!session.screenshot_requested) {
        return;
    }
    session.screenshot_requested = false;
    const std::time_t now = std::time(nullptr);
    const ScreenshotResult shot =
        save_screenshot(capture_window(session.window), new_file_folder(NewFileKind::Screenshot),
                        *std::localtime(&now));
    if (shot.saved) {
        session.status.show("saved " + shot.file);
    } else {
        session.status.show("cannot save screenshot: " + shot.error);
        std::cerr << "siltbox: cannot save screenshot: " << shot.error << std::endl;
    }
}
