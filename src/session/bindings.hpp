#pragma once

#include <SFML/Window/Event.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct Session;

// Every key and button the window answers, in one table: the event loop looks events up in it,
// and the key guide and the README's table of controls are written from it.

// The modifier keys, as bits of one value.
enum Modifier : std::uint8_t {
    NoModifier = 0,
    Ctrl = 1,
    Shift = 2,
    Alt = 4,
    Super = 8,
};

// A key and the modifiers held with it, as one comparable value.
struct KeyChord {
    sf::Keyboard::Key key = sf::Keyboard::Unknown;
    std::uint8_t modifiers = NoModifier;
    bool operator==(const KeyChord& other) const {
        return key == other.key && modifiers == other.modifiers;
    }
};

// The chord of a key event: its key and exactly the modifiers it was pressed with.
KeyChord chord_of(const sf::Event::KeyEvent& key);

// What sets a row off.
enum class Trigger : std::uint8_t {
    // A key press whose chord matches (any modifiers, for the rows that say so).
    Key,
    // A press of the row's mouse button.
    ButtonPress,
    // A press of any mouse button; the palette bar decides whether it hit a square.
    PaletteClick,
    // A step of the vertical wheel.
    Wheel,
    // A typed digit, from the main keys or the keypad.
    Digit,
    // Held, read once a pass by the frame loop rather than from events: the painting buttons and
    // Escape. Their rows are here for the guide; the loop keeps their order and timing.
    HeldButton,
    HeldKey,
};

// What a row does, to the session, for the event that set it off.
using Action = void (*)(Session&, const sf::Event&);

struct Binding {
    Trigger trigger;
    KeyChord chord;
    sf::Mouse::Button button;
    // Nothing for the held rows: the frame loop does their work itself.
    Action action;
    // The key guide's line; empty on a row that shares the line of the row above.
    const char* description;
    // The keys the program has always had answer whatever modifiers are held with them; every
    // other key wants exactly its chord.
    bool any_modifiers;
    // Whether a key held down acts again at each of its repeats.
    bool repeats;
};

// The table, in the guide's order.
const std::vector<Binding>& bindings();

// The player's program's own keys (--play), answered after those of bindings(): keys the plain run
// leaves unbound. Rows held by the stamp in the hand are read there, and listed here for the
// README. In the guide they follow the table's, and the README lists them in a table of their own.
const std::vector<Binding>& player_bindings();
// Their lines, as binding_lines() gives the table's.
std::vector<std::pair<std::string, std::string>> player_binding_lines();
// Escape's line in the player's program, where it no longer quits at once.
const char* player_escape_line();

// Whether `binding` answers `event`; `repeated` tells a held key's repeats from its press.
bool binding_matches(const Binding& binding, const sf::Event& event, bool repeated);

// What to press, as the guide names it: "Ctrl+Shift+Z", "Left button", "0 to 9".
std::string binding_name(const Binding& binding);

// The guide's lines, one per action: what to press (rows of one action joined by ", ") and what
// it does.
std::vector<std::pair<std::string, std::string>> binding_lines();

// The key guide's lines: those of the table, and a last one on the command line.
const std::vector<std::pair<std::string, std::string>>& guide_lines();
// The player's program's guide: the table's lines (with Escape's of the player's program), its
// own keys' lines (the pressure view's P among them), and the line on the command line.
const std::vector<std::pair<std::string, std::string>>& player_guide_lines();
