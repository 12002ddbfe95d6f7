/*
 * Holds the two tables of keys and buttons, decides whether an event sets off a row, and turns the
 * rows into the guide's text. Small builder functions fill in a row's fields, and binding_matches
 * and binding_name then read just the fields that the row's trigger uses. Held rows have no action
 * and match no event; they are in the tables for their text. The order of rows matters, because
 * add_lines joins a row without a description to the line before it. The full guides are built
 * from both tables on first use and then kept.
 */
#include "session/bindings.hpp"

#include "controls/controls.hpp"
#include "session/actions.hpp"
#include "session/browser_input.hpp"
#include "session/rewind.hpp"
#include "session/save_as.hpp"
#include "session/stamp_input.hpp"

namespace {

using Key = sf::Keyboard::Key;

// A key of the program's own: it answers exactly its chord, once for each press.
Binding key(Key code, std::uint8_t modifiers, Action action, const char* description) {
    // The mouse button is a filler, since Key rows are matched and named by their chord. The two
    // flags at the end are any_modifiers and repeats.
    return {Trigger::Key, {code, modifiers}, sf::Mouse::Left, action, description, false, false};
}

// Undo and redo go on stepping while their keys are held, as an editor's do: nothing is lost,
// since every step stays to be redone or undone again.
Binding stepping_key(Key code, std::uint8_t modifiers, Action action, const char* description) {
    Binding binding = key(code, modifiers, action, description);
    binding.repeats = true;
    return binding;
}

// One of the keys the program has always had: it answers whatever modifiers are held with it,
// and acts again at each repeat while held.
Binding first_key(Key code, Action action, const char* description) {
    // With any_modifiers set, NoModifier plays no part in matching; it keeps the printed name
    // bare, as in "Space".
    return {Trigger::Key, {code, NoModifier}, sf::Mouse::Left, action, description, true, true};
}

// Read as the key's held state by the frame loop, whatever modifiers come with it.
Binding held_key(Key code, const char* description) {
    // The null action is not reached through matching, because binding_matches refuses held rows.
    return {
        Trigger::HeldKey, {code, NoModifier}, sf::Mouse::Left, nullptr, description, true, true};
}

Binding button(Trigger trigger, sf::Mouse::Button which, Action action, const char* description) {
    return {trigger, {}, which, action, description, true, true};
}

// The left button held with modifiers: the shapes. Read by the frame loop, as the plain button.
Binding held_with(std::uint8_t modifiers, const char* description) {
    // Key::Unknown stands for no key: the name comes from the modifiers and the button, as in
    // "Ctrl+Shift+Left button".
    return {Trigger::HeldButton,
            {Key::Unknown, modifiers},
            sf::Mouse::Left,
            nullptr,
            description,
            false,
            true};
}

// Left fills the field for triggers that do not compare it; a palette click answers any button.
Binding other(Trigger trigger, Action action, const char* description) {
    return button(trigger, sf::Mouse::Left, action, description);
}

// The keys with names of their own; letters, digits and function keys are named by rule.
struct NamedKey {
    Key key;
    const char* name;
};
// A bound key that is no letter, digit or function key needs an entry here, or the guide shows it
// by its number.
constexpr NamedKey named_keys[] = {
    {Key::Space, "Space"}, {Key::Tab, "Tab"}, {Key::Escape, "Escape"},
    {Key::Hyphen, "-"},    {Key::Equal, "="}, {Key::BackSpace, "Backspace"},
    {Key::Enter, "Enter"},
};

std::string key_name(Key code) {
    if (code >= Key::A && code <= Key::Z) {
        // Counts on the enum listing the letters in order without gaps, as the digits and function
        // keys below do: Key::C is two past Key::A, so 'A' + 2 gives "C".
        return std::string(1, static_cast<char>('A' + (code - Key::A)));
    }
    if (code >= Key::Num0 && code <= Key::Num9) {
        return std::string(1, static_cast<char>('0' + (code - Key::Num0)));
    }
    if (code >= Key::F1 && code <= Key::F15) {
        // The added 1 is there because the names start at F1: Key::F2 is one past Key::F1, so 1 +
        // 1 gives "F2".
        return "F" + std::to_string(1 + (code - Key::F1));
    }
    for (const NamedKey& named : named_keys) {
        if (named.key == code) {
            return named.name;
        }
    }
    return "key " + std::to_string(static_cast<int>(code));
}

std::string button_name(sf::Mouse::Button which) {
    // In the order of sf::Mouse::Button.
    static const char* const names[] = {"Left button", "Right button", "Middle button"};
    const int index = static_cast<int>(which);
    // Buttons past the three named ones are counted from one, so index 3 reads "Button 4".
    return index < 3 ? names[index] : "Button " + std::to_string(index + 1);
}

}  // namespace

KeyChord chord_of(const sf::Event::KeyEvent& key) {
    // Every modifier held goes in, so an extra one makes a different chord: Ctrl+Shift gives 1 | 2
    // = 3, which does not equal a row that asks for Ctrl alone.
    const std::uint8_t modifiers = (key.control ? Ctrl : 0) | (key.shift ? Shift : 0) |
                                   (key.alt ? Alt : 0) | (key.system ? Super : 0);
    return {key.code, modifiers};
}

const std::vector<Binding>& bindings() {
    // A row with an empty description must come right after the row whose line it shares: `=`
    // after `-`, D after Backspace, Ctrl+Shift+Z after Ctrl+Y. Moving one of them alone would
    // attach its name to another action in the guide.
    static const std::vector<Binding> table = {
        button(Trigger::HeldButton, sf::Mouse::Left, nullptr,
               "paint the selected material into empty cells"),
        held_with(Shift, "draw a line of the brush from the press to the release"),
        held_with(Ctrl, "draw a filled rectangle from the press to the release"),
        held_with(Ctrl | Shift, "fill the region under the pointer (sides touching)"),
        button(Trigger::HeldButton, sf::Mouse::Right, nullptr, "erase the cells under the brush"),
        button(Trigger::ButtonPress, sf::Mouse::Middle, pick_material,
               "pick the material under the pointer (air: eraser)"),
        other(Trigger::PaletteClick, select_square, "click to select its material"),
        other(Trigger::Wheel, resize_brush, "brush size, 1 to 50"),
        key(Key::Tab, NoModifier, open_panel, "material panel: pick any material by name"),
        first_key(Key::Space, toggle_pause, "pause and resume"),
        first_key(Key::F, step_once, "one step while paused"),
        key(Key::Hyphen, NoModifier, slow_down, "pace: half or twice the steps a second"),
        key(Key::Equal, NoModifier, speed_up, ""),
        held_key(Key::BackSpace, "held: play backwards (Shift: faster); D: one step back"),
        stepping_key(Key::D, NoModifier, step_back, ""),
        other(Trigger::Digit, limit_frame_rate, "frame limit of 15 times the digit; 0: none"),
        key(Key::T, NoModifier, toggle_heat_view, "heat view: colour by temperature, or standard"),
        key(Key::B, NoModifier, toggle_brush_shape, "brush shape: square or round"),
        key(Key::R, NoModifier, toggle_replace, "replace: paint over what is there, or not"),
        key(Key::N, Ctrl, new_world, "new world: clear every cell (Ctrl+Z takes it back)"),
        stepping_key(Key::Z, Ctrl, undo, "undo the last stroke or revert"),
        stepping_key(Key::Y, Ctrl, redo, "redo"),
        stepping_key(Key::Z, Ctrl | Shift, redo, ""),
        key(Key::S, Ctrl, save, "save the scene (a new file if none is open)"),
        key(Key::R, Ctrl, revert, "revert to the scene's file"),
        key(Key::N, NoModifier, switch_rules, "switch between classic and natural rules"),
        key(Key::F2, NoModifier, request_screenshot,
            "screenshot of the world alone to siltbox-DATE-TIME.png"),
        key(Key::F2, Shift, request_window_screenshot, "screenshot of the whole window, as seen"),
        key(Key::H, NoModifier, toggle_guide, "show or hide this guide"),
        held_key(Key::Escape, "quit; with the material panel open, close it"),
    };
    return table;
}

const std::vector<Binding>& player_bindings() {
    // Plain R and Ctrl+S are also in the first table. Ctrl+Shift+S stays apart from Ctrl+S because
    // both want their exact chord, while the R rows are held ones that match no event. Space and F
    // cannot be shared in this way, since their rows there answer under any modifiers. The Shift+R
    // row is written out in full because held_key takes no modifiers.
    static const std::vector<Binding> table = {
        key(Key::O, Ctrl, open_scene_browser, "open a saved scene or the autosave, by thumbnails"),
        key(Key::C, Ctrl, begin_copy, "copy: drag a rectangle, kept as a stamp"),
        key(Key::X, Ctrl, begin_cut, "cut: drag a rectangle, copied and erased"),
        key(Key::V, Ctrl, begin_paste, "paste the last copy; a click places it"),
        held_key(Key::R, "while pasting: a quarter turn; Shift+R: mirror"),
        {Trigger::HeldKey, {Key::R, Shift}, sf::Mouse::Left, nullptr, "", false, false},
        key(Key::K, NoModifier, open_stamp_library, "stamp library: a click takes one to place"),
        key(Key::S, Ctrl | Shift, open_save_as, "save under a name typed here"),
        held_key(Key::Enter, "at start: resume the world kept last time"),
        key(Key::P, NoModifier, toggle_pressure_view,
            "pressure view: colour by the air's pressure"),
    };
    return table;
}

const char* player_escape_line() {
    return "close what is open; with nothing open, ask before quitting";
}

bool binding_matches(const Binding& binding, const sf::Event& event, bool repeated) {
    switch (binding.trigger) {
        case Trigger::Key:
            // Key, chord and repeat must all agree. Holding Ctrl+Z goes on undoing because its row
            // has repeats set, while holding Ctrl+S saves once, at the press.
            return event.type == sf::Event::KeyPressed && event.key.code == binding.chord.key &&
                   (binding.any_modifiers || chord_of(event.key) == binding.chord) &&
                   (binding.repeats || !repeated);
        case Trigger::ButtonPress:
            return event.type == sf::Event::MouseButtonPressed &&
                   event.mouseButton.button == binding.button;
        case Trigger::PaletteClick:
            // No button is compared and no position checked, so this matches wherever the press
            // falls; the row's action has to cope with a press outside the palette.
            return event.type == sf::Event::MouseButtonPressed;
        case Trigger::Wheel:
            return event.type == sf::Event::MouseWheelScrolled &&
                   event.mouseWheelScroll.wheel == sf::Mouse::VerticalWheel;
        case Trigger::Digit:
            // Zero has to count as a match, because typing 0 is how the frame limit is lifted; a
            // negative result means that the character sets no limit.
            return event.type == sf::Event::TextEntered &&
                   frame_limit_for_character(event.text.unicode) >= 0;
        case Trigger::HeldButton:
        case Trigger::HeldKey:
            // Callers can run the action of a matched row without a null check as long as the rows
            // with a null action are all held ones.
            return false;
    }
    // Each trigger returns above; one added to the enum without a case of its own would end here
    // and match nothing.
    return false;
}

std::string binding_name(const Binding& binding) {
    switch (binding.trigger) {
        case Trigger::Key:
        case Trigger::HeldKey: {
            const std::uint8_t held = binding.chord.modifiers;
            // The prefixes come in a fixed order whatever the order of pressing, so Ctrl | Shift
            // with Z reads "Ctrl+Shift+Z". The first piece is made a std::string so that each +
            // joins text.
            return std::string(held & Ctrl ? "Ctrl+" : "") + (held & Shift ? "Shift+" : "") +
                   (held & Alt ? "Alt+" : "") + (held & Super ? "Super+" : "") +
                   key_name(binding.chord.key);
        }
        case Trigger::ButtonPress:
            return button_name(binding.button);
        case Trigger::HeldButton: {
            const std::uint8_t held = binding.chord.modifiers;
            // Alt and Super are not printed for buttons; a held button row that used them would
            // need them added here.
            return std::string(held & Ctrl ? "Ctrl+" : "") + (held & Shift ? "Shift+" : "") +
                   button_name(binding.button);
        }
        case Trigger::PaletteClick:
            return "Palette square";
        case Trigger::Wheel:
            return "Mouse wheel";
        case Trigger::Digit:
            return "0 to 9";
    }
    return "";
}

namespace {

void add_lines(const std::vector<Binding>& table,
               std::vector<std::pair<std::string, std::string>>& lines) {
    for (const Binding& binding : table) {
        // Joins the name to the last line, so `-` followed by `=` becomes one line named "-, =". A
        // blank row that comes first gets a line of its own, since back() must not be called on an
        // empty vector.
        if (*binding.description == '\0' && !lines.empty()) {
            lines.back().first += ", " + binding_name(binding);
        } else {
            lines.emplace_back(binding_name(binding), binding.description);
        }
    }
}

}  // namespace

std::vector<std::pair<std::string, std::string>> binding_lines() {
    std::vector<std::pair<std::string, std::string>> lines;
    add_lines(bindings(), lines);
    return lines;
}

std::vector<std::pair<std::string, std::string>> player_binding_lines() {
    std::vector<std::pair<std::string, std::string>> lines;
    add_lines(player_bindings(), lines);
    return lines;
}

const std::vector<std::pair<std::string, std::string>>& guide_lines() {
    // The lambda runs on the first call and its result is kept, so the reference handed out stays
    // good and later calls build nothing.
    static const std::vector<std::pair<std::string, std::string>> all = [] {
        std::vector<std::pair<std::string, std::string>> lines = binding_lines();
        lines.emplace_back("Command line", "seed, size, --steps, --info: no keys, see --help");
        return lines;
    }();
    return all;
}

const std::vector<std::pair<std::string, std::string>>& player_guide_lines() {
    static const std::vector<std::pair<std::string, std::string>> all = [] {
        std::vector<std::pair<std::string, std::string>> lines = binding_lines();
        for (auto& line : lines) {
            // Compares the whole printed name, so a row joined to Escape's line, making it
            // "Escape, X", would stop the replacement. It runs before the player's own lines are
            // added and so looks at the shared table alone.
            if (line.first == "Escape") {
                line.second = player_escape_line();
            }
        }
        // The loop keeps the returned vector alive until it ends, so its lines can be moved out
        // rather than copied.
        for (auto& line : player_binding_lines()) {
            lines.push_back(std::move(line));
        }
        lines.emplace_back("Command line", "seed, size, --steps, --info: no keys, see --help");
        return lines;
    }();
    return all;
}
