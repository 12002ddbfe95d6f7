#include "app/command_line.hpp"
#include "app/display_check.hpp"
#include "app/quit_signals.hpp"
#include "app/starting_world.hpp"
#include "app/window_placement.hpp"
#include "app/windowless.hpp"
#include "catalogue/catalogue.hpp"
#include "files/user_data.hpp"
#include "fonts/font_lookup.hpp"
#include "fps/fps.hpp"
#include "gl/held_context.hpp"
#include "persistence/scene_file.hpp"
#include "present/presenter.hpp"
#include "sand/particle_simulation.hpp"
#include "sand/particles.hpp"
#include "session/actions.hpp"
#include "session/autosave.hpp"
#include "session/frame_drawing.hpp"
#include "session/input.hpp"
#include "session/rewind.hpp"
#include "session/session.hpp"
#include "session/window_scene.hpp"
#include "tunables/tunables.hpp"
#include "viewport/viewport.hpp"

#include <SFML/Graphics.hpp>

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <utility>

int main(int argc, char** argv) {
    // ---- Command line -----------------------------------------------------------------------
    const ParsedCommandLine parsed = parse_command_line(argc, argv, player_material_files);
    if (const std::optional<int> status = run_without_window(parsed)) {
        return *status;
    }
    const CommandLine& command = parsed.command;

    // ---- Start-up ---------------------------------------------------------------------------
    // A plain run has stopped already without its font; one with arguments loads it only now,
    // and stops here without it, before any window opens.
    if (!ensure_font_loaded(::arial)) {
        std::cerr << font_error << std::endl;
        return EXIT_FAILURE;
    }
    register_material_behaviors();
    register_materials();

    // A scene that cannot be opened stops the program before any window opens; the player's
    // program opens its window on an empty world instead, with the reason on the screen.
    std::optional<std::string> scene = command.scene;
    // The world the scene loads into steps under the run's catalogue.
    for (const std::string& refusal : command.material_refusals) {
        std::cerr << "siltbox: material file refused: " << refusal << std::endl;
    }
    SceneLoad start = load_existing_scene(scene, *command.catalogue);
    std::string start_failure;
    if (!start.error.empty()) {
        start_failure = open_failure_message(*scene, start.error);
        std::cerr << start_failure << std::endl;
        if (!command.play) {
            return EXIT_FAILURE;
        }
        // Not the open scene: Ctrl+S must not write over the file it could not read.
        scene.reset();
    }

    // Without a display the window library would abort: say so and stop before the window, the
    // world or anything else of the run is made (a bad scene has had its say already).
    if (!display_ready()) {
        return EXIT_FAILURE;
    }
    sf::RenderWindow window(sf::VideoMode(tunables.picture_width, tunables.picture_height, 32),
                            window_title(scene), sf::Style::Default);
    // Wholly on the screen, even where no window manager would place it.
    place_on_screen(window);
    window.setFramerateLimit(0);
    // With the window's context current: frames then put nothing of SFML's on the heap.
    const HeldGlContext held_gl_context;

    sf::Font arial;
    if (!load_overlay_font(arial)) {
        std::cerr << font_error << std::endl;
        window.close();
        return EXIT_FAILURE;
    }
    const bool loaded = start.world.has_value();
    Session session(window, arial, starting_world(command, std::move(start.world)),
                    std::move(scene), loaded, command.paused);
    configure_session(session, command, argc == 1);
    if (session.player) {
        // Asked to end by a signal, the player's program keeps its world on the way out.
        catch_quit_signals();
        if (!start_failure.empty()) {
            session.status.show(without_program(start_failure), 20.0f);
        } else if (!session.scene) {
            offer_autosave(session, autosave_path_named());
        }
    }
    FrameDrawing frame(arial);
    FpsCounter counter;
    // Takes the steps and shows the frames: for a world bigger than the default, each step runs
    // on a second core while the frame before it is shown.
    Presenter presenter;
    // The time from one pass to the next, which the pace turns into steps.
    sf::Clock pass_clock;
    // Every step is recorded in the session's timeline, or replayed from it in the past.
    presenter.record_into(session.timeline);

    // ---- Frame loop -------------------------------------------------------------------------
    while (window.isOpen()) {
        // ---- Input ----
        // One pointer position serves the whole pass, in picture coordinates.
        session.mouse_pos = map_pointer_to_picture(window, sf::Mouse::getPosition(window));
        const int fps = static_cast<int>(counter.update());
        handle_events(session);
        paint_held_buttons(session);
        if (session.player) {
            if (quit_signal() != 0) {
                window.close();
            }
            keep_every_minute(session);
        }

        // ---- Update ----
        // Backspace held, D or the timeline strip: back through the timeline instead of a step.
        move_in_time(session);
        // As many steps as the pace asks for this pass (none while paused), then the grid's
        // picture for this frame, on the same thread as the steps.
        const int steps = session.pace.steps_for(pass_clock.restart().asSeconds(), !session.paused);
        presenter.step(window, session.sim, steps, [&] { frame.prepare_grid(session); });
        session.pace.took(steps, presenter.steps_seconds());
        session.steps_last_pass = steps;
        report_lag(session);

        // ---- Draw ----
        frame.draw(session, fps);
        take_requested_screenshot(session, frame);
        presenter.frame_drawn(window, session.sim);
    }
    if (session.player) {
        keep_on_exit(session);
        if (const int signal = quit_signal()) {
            end_by_signal(signal);
        }
    }
    return EXIT_SUCCESS;
}
