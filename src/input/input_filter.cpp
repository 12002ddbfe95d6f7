/*
 * Gathers window events through observe() into flags for focus, pointer, keys and the two painting
 * buttons, plus a short list of presses, and answers questions from them. take_missed() closes
 * each painting step: it hands over the presses the step did not see and empties what was
 * gathered. held_press_at() and released_at() therefore have answers only between an observed
 * event and the next take_missed(). Escape has its own path, through observe() and escape_quits().
 */
#include "input/input_filter.hpp"

InputFilter::InputFilter(bool focused, bool pointer_inside, bool escape_down)
    : focused(focused), pointer_inside(pointer_inside), escape_from_elsewhere(escape_down) {}

void InputFilter::observe(const sf::Event& event, sf::Vector2i position, bool key_down_now) {
    const bool left_or_right = (event.type == sf::Event::MouseButtonPressed ||
                                event.type == sf::Event::MouseButtonReleased) &&
                               (event.mouseButton.button == sf::Mouse::Left ||
                                event.mouseButton.button == sf::Mouse::Right);
    // A key SFML cannot name has code -1, which would index outside `keys_down`.
    const bool known_key =
        (event.type == sf::Event::KeyPressed || event.type == sf::Event::KeyReleased) &&
        event.key.code >= 0 && event.key.code < sf::Keyboard::KeyCount;
    switch (event.type) {
        case sf::Event::GainedFocus:
        case sf::Event::LostFocus:
            focused = event.type == sf::Event::GainedFocus;
            // The live Escape state is not at hand here, so the next escape_quits() samples it.
            focus_just_gained = focused;
            // Keys released while the focus was elsewhere never said so here.
            keys_down.reset();
            break;
        case sf::Event::MouseEntered:
        case sf::Event::MouseLeft:
            pointer_inside = event.type == sf::Event::MouseEntered;
            break;
        case sf::Event::KeyPressed:
            // Read before the bit is set: the first press finds false, a second with no release
            // between finds true.
            last_press_repeated = known_key && keys_down[event.key.code];
            if (known_key) {
                keys_down[event.key.code] = true;
            }
            break;
        case sf::Event::KeyReleased:
            if (key_down_now) {
                break;
            }
            if (known_key) {
                keys_down[event.key.code] = false;
            }
            // A press alone proves nothing: a key held down since elsewhere repeats here once
            // the focus comes. Only its release does.
            if (event.key.code == sf::Keyboard::Escape) {
                escape_from_elsewhere = false;
            }
            break;
        case sf::Event::MouseButtonPressed:
            if (left_or_right) {
                // Noted even with the pointer outside or the list full, since down() must still
                // know of it.
                pressed_since[slot(event.mouseButton.button)] = true;
            }
            // A press the painting step has already seen held came before its event did.
            if (left_or_right && !seen_held[slot(event.mouseButton.button)] && pointer_inside &&
                pending.count < max_presses) {
                pending.presses[pending.count++] = {event.mouseButton.button, position, false,
                                                    position};
            }
            break;
        case sf::Event::MouseButtonReleased:
            if (left_or_right) {
                const int button = slot(event.mouseButton.button);
                seen_held[button] = false;
                pressed_since[button] = false;
                releases[button] = position;
                // Asked after this button's flags are cleared: releasing left while right is down
                // breaks no stroke.
                if (painting_buttons_up()) {
                    stroke_break = true;
                }
                for (std::size_t i = 0; i < pending.count; ++i) {
                    Press& press = pending.presses[i];
                    if (press.button == event.mouseButton.button && !press.released) {
                        press.released = true;
                        press.release_position = position;
                    }
                }
            }
            break;
        default:
            break;
    }
}

bool InputFilter::escape_quits(bool escape_down) {
    if (focus_just_gained) {
        escape_from_elsewhere = escape_down;
        focus_just_gained = false;
    }
    if (!escape_down) {
        escape_from_elsewhere = false;
    }
    return focused && escape_down && !escape_from_elsewhere;
}

// Left pressed, released and pressed again, still held, lists two presses: the first is returned,
// the second left to the step.
InputFilter::Presses InputFilter::take_missed(bool left_held, bool right_held) {
    const std::array<bool, 2> held = {left_held, right_held};
    Presses missed;
    // While painting is barred the list is still emptied below, so those presses do not turn up
    // later.
    if (may_paint()) {
        for (const Press& press : pending) {
            // The one press still down that the step sees held is painted as it always was.
            if (press.released || !held[slot(press.button)]) {
                missed.presses[missed.count++] = press;
            }
        }
    }
    pending.count = 0;
    // A press event read only after this step then finds its button already seen held, and
    // observe() does not list it.
    seen_held = held;
    pressed_since = {};
    stroke_break = false;
    releases = {};
    return missed;
}

// slot() gives 1 for anything but left, so without this test the middle button would answer for
// the right.
bool InputFilter::pressed_here(sf::Mouse::Button button) const {
    return (button == sf::Mouse::Left || button == sf::Mouse::Right) && down(slot(button));
}

std::optional<sf::Vector2i> InputFilter::held_press_at(sf::Mouse::Button button) const {
    // Newest first: once the latest press of the button is released, no earlier one can still be
    // down.
    for (std::size_t i = pending.count; i > 0; --i) {
        const Press& press = pending.presses[i - 1];
        if (press.button == button) {
            return press.released ? std::nullopt : std::optional<sf::Vector2i>(press.position);
        }
    }
    return std::nullopt;
}

std::optional<sf::Vector2i> InputFilter::released_at(sf::Mouse::Button button) const {
    if (button != sf::Mouse::Left && button != sf::Mouse::Right) {
        return std::nullopt;
    }
    return releases[slot(button)];
}
