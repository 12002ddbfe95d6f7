#include "app/command_line.hpp"
#include "app/starting_world.hpp"
#include "app/windowless.hpp"
#include "controls/controls.hpp"
#include "files/new_file_folder.hpp"
#include "fps/fps.hpp"
#include "gl/held_context.hpp"
#include "guide/key_guide.hpp"
#include "history/history.hpp"
#include "overlay/overlay.hpp"
#include "present/presenter.hpp"
#include "sand/grid_picture.hpp"
#include "sand/particle_simulation.hpp"
#include "sand/particles.hpp"
#include "scene/scene_file.hpp"
#include "scene/scene_format.hpp"
#include "scene/window_scene.hpp"
#include "screenshot/screenshot.hpp"
#include "status/status_line.hpp"
#include "ui/palette.hpp"
#include "ui/sidebar.hpp"
#include "viewport/viewport.hpp"

#include <SFML/Graphics.hpp>

#include <cstdlib>
#include <ctime>
#include <iostream>
#include <optional>
#include <string>
#include <utility>

namespace {

bool escape_held() {
    return sf::Keyboard::isKeyPressed(sf::Keyboard::Escape);
}

// Ctrl+Z undoes; Ctrl+Y and Ctrl+Shift+Z redo.
bool is_undo(const sf::Event::KeyEvent& key) {
    return key.control && !key.shift && key.code == sf::Keyboard::Z;
}
bool is_redo(const sf::Event::KeyEvent& key) {
    return key.control &&
           (key.code == sf::Keyboard::Y || (key.shift && key.code == sf::Keyboard::Z));
}

std::string steps_left(std::size_t count, const char* what) {
    return std::to_string(count) + (count == 1 ? " step" : " steps") + " left to " + what;
}

}  // namespace

int main(int argc, char** argv) {
    // ---- Command line -----------------------------------------------------------------------
    const ParsedCommandLine parsed = parse_command_line(argc, argv);
    if (!parsed.usage_error.empty()) {
        std::cerr << "siltbox: " << parsed.usage_error << '\n' << synopsis();
        return 2;
    }
    const CommandLine& command = parsed.command;
    switch (command.mode) {
        case RunMode::Help:
            std::cout << help_text();
            return EXIT_SUCCESS;
        case RunMode::Version:
            std::cout << version_line() << '\n';
            return EXIT_SUCCESS;
        case RunMode::Steps:
            return run_steps(command);
        case RunMode::Info:
            return run_info(command);
        case RunMode::Window:
            break;
    }

    // ---- Start-up ---------------------------------------------------------------------------
    // A plain run has stopped already without its font; one with arguments loads it only now,
    // and stops here without it, before any window opens.
    if (!ensure_font_loaded(::arial)) {
        std::cerr << font_error << std::endl;
        return EXIT_FAILURE;
    }
    register_material_behaviors();
    register_materials();

    // A scene that cannot be opened stops the program before any window opens.
    std::optional<std::string> scene = command.scene;
    SceneLoad start = load_existing_scene(scene);
    if (!start.error.empty()) {
        std::cerr << open_failure_message(*scene, start.error) << std::endl;
        return EXIT_FAILURE;
    }

    int playback_speed = 0;
    sf::RenderWindow window(sf::VideoMode(640, 360, 32), window_title(scene), sf::Style::Default);
    window.setFramerateLimit(playback_speed);
    // With the window's context current: frames then put nothing of SFML's on the heap.
    const HeldGlContext held_gl_context;

    // Everything is drawn in a 640 by 360 picture, letterboxed into whatever size the window has.
    const sf::Vector2f base(640.0f, 360.0f);
    sf::View view = window.getDefaultView();
    edit_viewport(window, view, base);

    ParticleSimulation sim = starting_world(command, std::move(start.world));
    // The grid's drawing, kept from frame to frame; it follows sim's size.
    GridPicture grid_picture;
    Sidebar sidebar = make_palette();

    int brush_size = 5;
    sf::Vector2i mouse_pos(0, 0);

    sf::Font arial;
    if (!load_overlay_font(arial)) {
        std::cerr << font_error << std::endl;
        window.close();
        return EXIT_FAILURE;
    }
    sf::Text general_info("", arial, 15);
    general_info.setPosition(15.0f, 268.0f);
    sf::Text particle_info("", arial, 15);
    particle_info.setPosition(450.0f, 288.0f);

    bool paused = command.paused;
    std::string paused_info = paused ? "paused\n" : "\n";
    bool heat_view = false;
    std::string display_mode_info = "standard";

    StatusLine status(arial);
    KeyGuide key_guide(arial);
    History history;
    // True from the first brush that reaches a cell, with the left or right button down, until
    // both buttons are up: one stroke, one step of history.
    bool stroke_open = false;
    bool screenshot_requested = false;

    FpsCounter counter;
    // Takes the steps and shows the frames: for a world bigger than the default, each step runs
    // on a second core while the frame before it is shown.
    Presenter presenter;

    if (scene) {
        status.show((start.world ? "opened " : "new scene ") + scene_name(*scene));
    }

    // ---- Frame loop -------------------------------------------------------------------------
    while (window.isOpen()) {
        // ---- Input ----
        // One pointer position serves the whole pass, in picture coordinates.
        mouse_pos = map_pointer_to_picture(window, sf::Mouse::getPosition(window));
        const int fps = static_cast<int>(counter.update());

        sf::Event event;
        while (window.pollEvent(event)) {
            // Every check sees every event; none of them skips the ones after it.
            if (event.type == sf::Event::Closed || escape_held()) {
                window.close();
            }
            if (event.type == sf::Event::Resized) {
                edit_viewport(window, view, base);
            }
            if (event.type == sf::Event::MouseButtonPressed) {
                sidebar.handle_click(mouse_pos, window, palette_square_size, palette_padding);
                // The picker: a middle click on a cell selects what the cell holds.
                if (event.mouseButton.button == sf::Mouse::Middle) {
                    if (const std::optional<MaterialID> picked = sim.material_at(mouse_pos)) {
                        sidebar.select(*picked);
                    }
                }
            }
            if (event.type == sf::Event::MouseWheelScrolled &&
                event.mouseWheelScroll.wheel == sf::Mouse::VerticalWheel) {
                brush_size = next_brush_size(brush_size, event.mouseWheelScroll.delta);
            }
            if (event.type == sf::Event::TextEntered) {
                const int limit = frame_limit_for_character(event.text.unicode);
                if (limit >= 0) {
                    playback_speed = limit;
                    window.setFramerateLimit(static_cast<unsigned>(playback_speed));
                }
            }
            if (event.type == sf::Event::KeyPressed) {
                if (event.key.code == sf::Keyboard::Space) {
                    paused = !paused;
                    paused_info = paused ? "paused\n" : "\n";
                }
                if (event.key.code == sf::Keyboard::F && paused) {
                    sim.update();
                }
                if (is_save_key(event.key)) {
                    status.show(save_world(scene, capture_world(sim, gen)));
                    window.setTitle(window_title(scene));
                }
                if (is_revert_key(event.key)) {
                    SceneLoad reverted = revert_world(scene);
                    if (reverted.world) {
                        // The one place a file replaces the running world; undo takes it back.
                        history.record(sim, gen.get_state());
                        restore_world(std::move(*reverted.world), sim, gen);
                        status.show("opened " + scene_name(*scene));
                    } else {
                        status.show(scene ? report_open_failure(*scene, reverted.error)
                                          : reverted.error);
                    }
                }
                if (event.key.code == sf::Keyboard::Tab) {
                    toggle_full_palette(sidebar);
                }
                if (event.key.code == sf::Keyboard::T) {
                    heat_view = !heat_view;
                    display_mode_info = heat_view ? "temperature" : "standard";
                }
                if (event.key.code == sf::Keyboard::H) {
                    key_guide.toggle();
                }
                if (event.key.code == sf::Keyboard::F2) {
                    // Taken once the frame is drawn, so that it holds what the window shows.
                    screenshot_requested = true;
                }
                if (is_undo(event.key) || is_redo(event.key)) {
                    const bool undoing = is_undo(event.key);
                    std::optional<World> world = undoing ? history.undo(sim, gen.get_state())
                                                         : history.redo(sim, gen.get_state());
                    if (world) {
                        restore_world(std::move(*world), sim, gen);
                        // Painting on with the button still held starts a new step.
                        stroke_open = false;
                        status.show(undoing
                                        ? "undone: " + steps_left(history.undo_steps(), "undo")
                                        : "redone: " + steps_left(history.redo_steps(), "redo"));
                    } else {
                        status.show(undoing ? "nothing to undo" : "nothing to redo");
                    }
                }
                // The window is already closed by then; leave the rest of the queue alone.
                if (escape_held()) {
                    break;
                }
            }
        }

        const bool left_held = sf::Mouse::isButtonPressed(sf::Mouse::Left);
        const bool right_held = sf::Mouse::isButtonPressed(sf::Mouse::Right);
        if (!left_held && !right_held) {
            stroke_open = false;
        } else if (!stroke_open && sim.brush_reaches(brush_size, mouse_pos)) {
            history.record(sim, gen.get_state());
            stroke_open = true;
        }
        if (left_held) {
            sim.brush(brush_size, mouse_pos, sidebar.get_selected_of_index());
        }
        if (right_held) {
            sim.brush(brush_size, mouse_pos, MaterialID::Air);
        }

        // ---- Update ----
        // Then the grid's picture for this frame, on the same thread as the step.
        presenter.step(window, sim, !paused, [&] { grid_picture.prepare(sim, heat_view); });

        // ---- Text ----
        general_info.setString(
            compose_general_info(paused_info, materials[sidebar.get_selected_of_index()].identifier,
                                 display_mode_info, fps, playback_speed, sim.get_particle_count()));
        particle_info.setString(compose_particle_info(sim.get_particle_information(mouse_pos)));

        // ---- Draw ----
        window.clear(sf::Color(0, 0, 0, 255));
        sim.draw_sfml(window, heat_view, grid_picture);
        sim.draw_brush_outline_sfml(window, brush_size, mouse_pos);
        sidebar.draw_sfml(window, palette_square_size, palette_padding);
        window.draw(particle_info, sf::RenderStates::Default);
        window.draw(general_info, sf::RenderStates::Default);
        key_guide.draw(window);
        // Last, so that what just happened shows even over the guide.
        status.draw(window);
        if (screenshot_requested) {
            screenshot_requested = false;
            const std::time_t now = std::time(nullptr);
            const ScreenshotResult shot =
                save_screenshot(capture_window(window), new_file_folder(NewFileKind::Screenshot),
                                *std::localtime(&now));
            if (shot.saved) {
                status.show("saved " + shot.file);
            } else {
                status.show("cannot save screenshot: " + shot.error);
                std::cerr << "siltbox: cannot save screenshot: " << shot.error << std::endl;
            }
        }
        presenter.frame_drawn(window, sim);
    }
    return EXIT_SUCCESS;
}
