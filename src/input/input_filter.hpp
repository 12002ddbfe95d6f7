#pragma once

#include <SFML/System/Vector2.hpp>
#include <SFML/Window/Event.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>

#include <array>
#include <bitset>
#include <cstddef>
#include <optional>

// Keeps the window to the input meant for it. The live keyboard and mouse state that the frame
// loop reads belongs to the whole display: Escape held in another program, or a button held over
// a window lying on top of this one, reads the same as here. So this follows, from the window's
// own events, whether it has the focus and the pointer, which keys went down here (to tell a held
// key's repeats from its presses), and the button presses that came and went between two passes.
// It knows nothing of the window itself, so each rule can be tried with events made up in a test.
class InputFilter {
public:
    // A press of the left or right button the painting step has not yet seen held, where it was
    // pressed, in picture coordinates.
    struct Press {
        sf::Mouse::Button button = sf::Mouse::Left;
        sf::Vector2i position;
        bool released = false;
        // Where it was released, when it was: a shape begun by the press ends there.
        sf::Vector2i release_position;
    };
    // More quick presses than this between two passes are dropped.
    static constexpr std::size_t max_presses = 8;
    struct Presses {
        std::array<Press, max_presses> presses;
        std::size_t count = 0;
        const Press* begin() const { return presses.data(); }
        const Press* end() const { return presses.data() + count; }
    };

    // The state the window starts in, as far as it can be asked: whether it has the focus, the
    // pointer lies inside it, and Escape is down.
    InputFilter(bool focused, bool pointer_inside, bool escape_down);

    // Takes note of an event before anything acts on it; `position` is where a button event
    // (a press or a release) happened, in picture coordinates. `key_down_now` is the live state
    // of a released key: a held key repeats as a release and a press at the same moment, and on
    // a busy machine the release may come through alone, before its press. A release of a key
    // still down is that half of a repeat, and the press after it repeats the key.
    void observe(const sf::Event& event, sf::Vector2i position, bool key_down_now = false);

    // Whether the key press observed last repeats a key held down since it was pressed here.
    bool repeated() const { return last_press_repeated; }

    // Whether Escape, down as `escape_down` says, quits: only while the window has the focus, and
    // not for an Escape that went down elsewhere and is still held when the focus comes back.
    bool escape_quits(bool escape_down);
    // After escape_quits(): whether the Escape seen is one that went down in another program and
    // has not been released since. A press event of Escape that is not is the user's, here.
    bool escape_from_another_program() const { return escape_from_elsewhere; }

    // Whether the held buttons may paint: the window has the focus and the pointer is over it.
    bool may_paint() const { return focused && pointer_inside; }

    // After the painting step has read the buttons (`left_held`, `right_held`, already gated by
    // may_paint): the presses it missed, oldest first, each to be painted once where it was
    // pressed. A press the step saw held is not among them; nor is any while painting may not.
    Presses take_missed(bool left_held, bool right_held);

    // A release and a new press between two passes look like one button held throughout in the
    // live state, which a pass samples once; the events tell them apart. These answer for the
    // events since the last painting step, until the next take_missed().
    //
    // Whether a release left neither painting button down: the stroke then open is over, and a
    // button held now is a new stroke's.
    bool stroke_ended() const { return stroke_break; }
    // Where `button` (left or right) was last released, if it was: what it held then (a line, a
    // rectangle) ends there, and a press held now begins anew.
    std::optional<sf::Vector2i> released_at(sf::Mouse::Button button) const;
    // Where `button` (left or right) was pressed, if a press of it came since the last painting
    // step and it is still down: what it begins (a line, a rectangle) begins there, not where
    // the pointer has got to by the pass that reads it.
    std::optional<sf::Vector2i> held_press_at(sf::Mouse::Button button) const;
    // Whether neither painting button is down, as far as those events and what the last
    // painting step saw held tell.
    bool painting_buttons_up() const { return !down(0) && !down(1); }
    // Whether `button` (left or right) is down as far as this window's events tell: its press
    // came here and no release since, or the last painting step saw it so. A button that the
    // live state shows held before its press has been read may belong to what the press will
    // find (the timeline strip, the palette, the panel), and one pressed elsewhere to another
    // window: neither paints.
    bool pressed_here(sf::Mouse::Button button) const;

private:
    static int slot(sf::Mouse::Button button) { return button == sf::Mouse::Left ? 0 : 1; }

    bool focused;
    bool pointer_inside;
    // Escape was down when the focus came here, and has not been seen up since.
    bool escape_from_elsewhere;
    bool focus_just_gained = false;

    std::bitset<sf::Keyboard::KeyCount> keys_down;
    bool last_press_repeated = false;

    // Per button (left, right): the painting step saw it held, and no release came since.
    std::array<bool, 2> seen_held{};
    // Per button: a press came since the last painting step, and no release after it.
    std::array<bool, 2> pressed_since{};
    bool down(int button) const { return seen_held[button] || pressed_since[button]; }
    // Since the last painting step: a release left neither button down; and where each button
    // was last released.
    bool stroke_break = false;
    std::array<std::optional<sf::Vector2i>, 2> releases;
    Presses pending;
};
