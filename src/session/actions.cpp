/*
 * Carries out the user's commands on the shared Session and reports many outcomes through its
 * status line. Commands that clear the world, load a different one or switch its rules first
 * record the present one in the history, so the order of those calls matters. The simulation and
 * the random generator `gen` are captured and restored together. Screenshots take two stages: a
 * command only marks the request, and a later call that is given the frame fulfils it.
 */
#include "session/actions.hpp"

#include "files/new_file_folder.hpp"

#include "controls/controls.hpp"
#include "persistence/scene_file.hpp"
#include "screenshot/screenshot.hpp"
#include "session/frame_drawing.hpp"
#include "session/session.hpp"
#include "session/tool_input.hpp"
#include "session/window_scene.hpp"
#include "ui/palette.hpp"

#include <ctime>
#include <iostream>
#include <optional>
#include <string>
#include <utility>

namespace {

// Only 1 takes the singular: "1 step left to undo", but "0 steps left to undo".
std::string steps_left(std::size_t count, const char* what) {
    return std::to_string(count) + (count == 1 ? " step" : " steps") + " left to " + what;
}

// Puts back a world that undo or redo returned, or says there was none, or why it could not
// be had (`error`, with the history and the world left as they were).
void restore_step(Session& session, std::optional<World> world, const std::string& done,
                  const char* nothing, const std::string& error) {
    // Tested before the missing world, so that a failure is not reported as having nothing to undo
    // or redo.
    if (!error.empty()) {
        session.status.show(error);
        std::cerr << "siltbox: " << error << std::endl;
        return;
    }
    if (!world) {
        session.status.show(nothing);
        return;
    }
    restore_world(std::move(*world), session.sim, gen);
    // Painting on with the button still held starts a new step; a shape being dragged is dropped.
    session.brush_tool.release();
    session.tools.shape_tool.cancel();
    session.status.show(done);
}

}  // namespace

void select_square(Session& session, const sf::Event&) {
    // The material changes only when the sidebar accepts the click; otherwise the current one
    // stays.
    if (session.sidebar.handle_click(session.mouse_pos, session.window, palette_square_size,
                                     palette_padding)) {
        choose_material(session, session.sidebar.get_selected_of_index());
    }
}

void pick_material(Session& session, const sf::Event&) {
    // Where the simulation gives no material under the pointer, the current choice is kept.
    if (const std::optional<MaterialID> picked = session.sim.material_at(session.mouse_pos)) {
        choose_material(session, *picked);
    }
}

void resize_brush(Session& session, const sf::Event& event) {
    // Reads the wheel member of the event's union, so this must be called only for a wheel scroll
    // event.
    session.brush_size = next_brush_size(session.brush_size, event.mouseWheelScroll.delta);
}

void open_panel(Session& session, const sf::Event&) {
    session.panel.open();
}

void toggle_pause(Session& session, const sf::Event&) {
    session.paused = !session.paused;
    // Dropped whether pausing or resuming, so a target set earlier does not outlive the switch.
    session.rewind.target.reset();
}

void step_once(Session& session, const sf::Event&) {
    // Does nothing while the world is running. The step goes through the timeline rather than
    // straight to the simulation.
    if (session.paused) {
        session.rewind.target.reset();
        session.timeline.step(session.sim);
    }
}

namespace {

void change_pace(Session& session, int rate) {
    session.pace.set_rate(rate);
    // The rate is read back from the pace, so the message names what is in force rather than what
    // was asked for.
    session.status.show(pace_name(session.pace.rate()));
}

}  // namespace

void slow_down(Session& session, const sf::Event&) {
    change_pace(session, session.pace.slower());
}

void speed_up(Session& session, const sf::Event&) {
    change_pace(session, session.pace.faster());
}

void limit_frame_rate(Session& session, const sf::Event& event) {
    // Needs a text event, as it reads that member of the union. A negative result means the
    // character stands for no limit, while 0 passes the test and makes SFML lift the limit.
    const int limit = frame_limit_for_character(event.text.unicode);
    if (limit >= 0) {
        session.playback_speed = limit;
        session.window.setFramerateLimit(static_cast<unsigned>(limit));
    }
}

void toggle_heat_view(Session& session, const sf::Event&) {
    session.heat_view = !session.heat_view;
}

void toggle_pressure_view(Session& session, const sf::Event&) {
    session.pressure_view = !session.pressure_view;
}

void undo(Session& session, const sf::Event&) {
    std::string error;
    std::optional<World> world = session.history.undo(session.sim, gen.get_state(), &error);
    // The steps are counted after the history has moved, so the message gives what remains. The
    // prefix is added only to a real error, because restore_step takes any non-empty text as a
    // failure.
    restore_step(session, std::move(world),
                 "undone: " + steps_left(session.history.undo_steps(), "undo"), "nothing to undo",
                 error.empty() ? error : "cannot undo: " + error);
}

void redo(Session& session, const sf::Event&) {
    std::string error;
    std::optional<World> world = session.history.redo(session.sim, gen.get_state(), &error);
    restore_step(session, std::move(world),
                 "redone: " + steps_left(session.history.redo_steps(), "redo"), "nothing to redo",
                 error.empty() ? error : "cannot redo: " + error);
}

void save(Session& session, const sf::Event&) {
    session.status.show(
        save_world(session.scene, capture_world(session.sim, gen), session.sim.get_catalogue()));
    // Set after the save, so the title is built from the scene as save_world leaves it.
    session.window.setTitle(window_title(session.scene));
}

void revert(Session& session, const sf::Event&) {
    SceneLoad reverted = revert_world(session.scene, session.sim.get_catalogue());
    // On failure the world, history and timeline stay untouched, and only the message differs with
    // whether a scene is set.
    if (!reverted.world) {
        session.status.show(session.scene ? report_open_failure(*session.scene, reverted.error)
                                          : reverted.error);
        return;
    }
    take_loaded_world(session, std::move(*reverted.world));
    session.status.show("opened " + scene_name(*session.scene));
}

void take_loaded_world(Session& session, World world) {
    // A load that changes nothing is no step to undo.
    if (world != capture_world(session.sim, gen)) {
        // Must come before restore_world, which overwrites the simulation and generator being
        // recorded.
        session.history.record(session.sim, gen.get_state());
    }
    restore_world(std::move(world), session.sim, gen);
    // The file's world begins a timeline of its own.
    session.timeline.restart(session.sim, gen.get_state());
    // The target was set against the timeline just replaced. This and the restart happen even when
    // the loaded world equals the present one.
    session.rewind.target.reset();
}

void toggle_brush_shape(Session& session, const sf::Event&) {
    BrushShape& shape = session.tools.shape;
    shape = shape == BrushShape::Square ? BrushShape::Round : BrushShape::Square;
    session.status.show(std::string("brush: ") + brush_shape_name(shape));
}

void toggle_replace(Session& session, const sf::Event&) {
    session.tools.replace = !session.tools.replace;
    session.status.show(session.tools.replace ? "replace: on, painting over what is there"
                                              : "replace: off, painting into empty cells");
}

void new_world(Session& session, const sf::Event&) {
    // With a player, having no particles is enough to count as empty, since only the cells would
    // be cleared. Without one the step count must be 0 too: an empty world at step 40 is still
    // recorded and cleared.
    if (session.sim.get_particle_count() == 0 &&
        (session.player || session.sim.get_step_count() == 0)) {
        session.status.show("the world is empty already");
        return;
    }
    // Recorded ahead of both branches, so that either kind of clearing can be undone.
    session.history.record(session.sim, gen.get_state());
    // The player's program empties the cells at the step they are on: a change there like any
    // other, which the timeline keeps, so that D and playing backwards reach the world before it.
    if (session.player) {
        session.sim.empty_cells();
    } else {
        session.sim.clear();
    }
    session.brush_tool.release();
    session.tools.shape_tool.cancel();
    session.status.show("new world: Ctrl+Z takes it back");
}

void switch_rules(Session& session, const sf::Event&) {
    // Taken while the simulation still has its old rules, which makes the switch a step to undo.
    session.history.record(session.sim, gen.get_state());
    const Rules now = session.sim.get_rules() == Rules::Natural ? Rules::Classic : Rules::Natural;
    session.sim.set_rules(now);
    // A stroke under way goes on as a new step; a shape being dragged is dropped.
    session.brush_tool.release();
    session.tools.shape_tool.cancel();
    session.status.show("rules: " + std::string(rules_name(now)));
}

void request_screenshot(Session& session, const sf::Event&) {
    // Only a mark, with room for one request: a second one before the shot is taken replaces the
    // first.
    session.requested_shot = Session::Shot::World;
}

void request_window_screenshot(Session& session, const sf::Event&) {
    session.requested_shot = Session::Shot::Window;
}

void toggle_guide(Session& session, const sf::Event&) {
    session.key_guide.toggle();
}

// Call this while the drawn frame is still in the window's back buffer, before display():
// window_bands reads its pixels only when save_screenshot asks for them.
void take_requested_screenshot(Session& session, FrameDrawing& frame) {
    const Session::Shot kind = session.requested_shot;
    if (kind == Session::Shot::None) {
        return;
    }
    // Cleared before the work starts, so a failed save is reported once and not tried again on the
    // next frame.
    session.requested_shot = Session::Shot::None;
    // Read a band at a time as it is written: a very large window is never held whole.
    const BandedPicture picture =
        kind == Session::Shot::World ? frame.world_picture(session) : window_bands(session.window);
    const std::time_t now = std::time(nullptr);
    const ScreenshotResult shot =
        save_screenshot(picture, new_file_folder(NewFileKind::Screenshot), *std::localtime(&now));
    if (shot.saved) {
        session.status.show("saved " + shot.file);
    } else {
        session.status.show("cannot save screenshot: " + shot.error);
        std::cerr << "siltbox: cannot save screenshot: " << shot.error << std::endl;
    }
}
