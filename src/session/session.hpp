#pragma once

#include "browser/scene_browser.hpp"
#include "guide/key_guide.hpp"
#include "guide/start_hint.hpp"
#include "input/input_filter.hpp"
#include "pace/pace.hpp"
#include "panel/material_panel.hpp"
#include "persistence/history.hpp"
#include "sand/particle_simulation.hpp"
#include "status/status_line.hpp"
#include "timeline/timeline.hpp"
#include "tools/brush_tool.hpp"
#include "tools/stamp.hpp"
#include "tools/toolbox.hpp"
#include "tunables/tunables.hpp"
#include "ui/sidebar.hpp"

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/System/Clock.hpp>
#include <SFML/System/String.hpp>
#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <optional>
#include <string>

// Where the world is being moved through its timeline (session/rewind.hpp).
struct Rewind {
    // Measures each pass, for playing backwards at so many steps a second.
    sf::Clock clock;
    // Steps owed to playing backwards, partly, since the last step back.
    double owed = 0.0;
    // The step the world is on its way to, over a frame or more.
    std::optional<std::uint64_t> target;
    // Backspace is held.
    bool backwards = false;
    // The left button went down on the timeline strip and is still down.
    bool dragging = false;
    // A stroke began while Backspace was held: the playback stops until Backspace is let go.
    bool painted_over = false;
};

// A scene's name being typed for Ctrl+Shift+S (session/save_as.hpp), and the folder it goes into.
struct SaveAsField {
    sf::String name;
    std::string folder;
};

// The stamp in the player's hand (session/stamp_input.hpp): a rectangle being dragged out to copy
// or cut, or a stamp shown under the pointer to be placed.
struct StampHand {
    enum class Mode : std::uint8_t { None, Copy, Cut, Paste };
    Mode mode = Mode::None;
    // The first corner of the rectangle, the cell where the button went down.
    std::optional<sf::Vector2i> corner;
    // The last copy, as it was copied; what Ctrl+V takes.
    Stamp copied;
    // What the paste shows and places: the copy or a stamp from the library, turned and mirrored.
    Stamp shown;
};

// Everything the user's actions work on: the window and its view, the world and the scene it came
// from, history, the status line, the view flags, the brush and the selection. One session lives
// as long as the window.
struct Session {
    // The window's picture is `picture_size` units, letterboxed into the window.
    static constexpr float picture_width = static_cast<float>(tunables.picture_width);
    static constexpr float picture_height = static_cast<float>(tunables.picture_height);

    // Sets up the view, the palette and the guide; with a scene, says whether it was opened or
    // starts new.
    Session(sf::RenderWindow& window, const sf::Font& font, ParticleSimulation world,
            std::optional<std::string> scene, bool scene_loaded, bool paused);

    sf::RenderWindow& window;
    sf::View view;
    // The overlay's font, for what is laid out anew (the player's key guide).
    const sf::Font& font;

    ParticleSimulation sim;
    std::optional<std::string> scene;
    History history;
    // The recent past, every step of it remade exactly on demand; the frame loop's steps go
    // through it.
    Timeline timeline;
    Rewind rewind;
    // The brush: a stroke from the first frame it reaches a cell, with the left or right button
    // down, until both buttons are up is one step of history.
    BrushTool brush_tool;
    // Shapes, replace, fill and the cell tools.
    Toolbox tools;

    StatusLine status;
    // The guide's font, for the player's program's guide, which lists its own keys too.
    const sf::Font& key_guide_font;
    KeyGuide key_guide;
    // The player's program's first start: the line naming H and Tab.
    StartHint start_hint;
    // The palette bar, which holds the selected material.
    Sidebar sidebar;
    // Tab's chooser of every material by name; while it is open it takes the keys and buttons.
    MaterialPanel panel;
    // The player's browser of scenes (Ctrl+O) and of the stamp library (K); while it is open it
    // takes the keys and buttons.
    SceneBrowser browser;
    enum class Browsing : std::uint8_t { Scenes, Stamps };
    Browsing browsing = Browsing::Scenes;
    StampHand stamp;
    // An Escape that closed the panel, until it is released: it must not go on to quit.
    bool escape_closed_panel = false;
    // A press that went to the panel, until every button is up: it must not paint.
    bool buttons_to_panel = false;
    int brush_size = 5;
    // The steps of the pace the pass stands for, a fraction of one too (Pace::steps_worth): what a
    // tool held through it does. Timed from one painting pass to the next.
    double held_steps = 1.0;
    sf::Clock held_clock;
    // The pointer, sampled once at the start of each pass, in picture coordinates.
    sf::Vector2i mouse_pos{0, 0};
    // Which of the display's input is meant for this window.
    InputFilter input;

    // The player's program (--play): its own defaults where the plain run keeps the specified ones.
    bool player = false;
    // The player's program's ways of keeping the world: the autosave offered back at start until
    // a key answers it (session/autosave.hpp), the quit question standing (session/escape.hpp),
    // the name being typed for save as (session/save_as.hpp), and the time since the world was
    // last kept.
    std::optional<std::string> resume_offer;
    bool quit_asked = false;
    std::optional<SaveAsField> save_as;
    sf::Clock since_autosave;
    // A key press that answered a question: the character it types next is no part of anything.
    bool swallow_text = false;
    // Run without any argument: the brush stamps only where the pointer is at each frame, as it
    // always has. Every other run draws strokes without gaps.
    bool plain_run = false;
    bool paused = false;
    // How many steps a second the world takes, or one a frame; `-` and `=` change it.
    Pace pace;
    // The steps the last pass took: the pace's time that the wind tool blows for.
    int steps_last_pass = 0;
    bool heat_view = false;
    // The player's program's pressure view (P): the world coloured by its air's pressure.
    bool pressure_view = false;
    // The frame-rate limit handed to the window; 0 for none.
    int playback_speed = 0;
    // The screenshot F2 (the world) or Shift+F2 (the whole window) asks for; it is taken once the
    // frame is drawn, so that it holds what the window shows.
    enum class Shot : std::uint8_t { None, World, Window };
    Shot requested_shot = Shot::None;
};

// The player's program starts with sand selected and a round brush of size 5; its bar shows the
// last four materials chosen, each in its own colour.
void use_player_defaults(Session& session);
// Says on the status line, when the pace has a lag to report and the line is free, how many of
// the steps a second asked for the world is keeping up with.
void report_lag(Session& session);
