#include "input/input_filter.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using Key = sf::Keyboard::Key;
using Button = sf::Mouse::Button;

// Enough by itself for events without data, such as focus and pointer changes. SFML keeps the data
// of the different event types in one union, so a caller that needs data must fill in the member
// that belongs to the type.
sf::Event of_type(sf::Event::EventType type) {
    sf::Event event{};
    event.type = type;
    return event;
}

sf::Event key(sf::Event::EventType type, Key code) {
    sf::Event event = of_type(type);
    event.key.code = code;
    return event;
}

// The coordinates inside the event are not filled in; the filter gets the position as a separate
// argument of observe.
sf::Event button(sf::Event::EventType type, Button which) {
    sf::Event event = of_type(type);
    event.mouseButton.button = which;
    return event;
}

// A window with the focus and the pointer, Escape up.
struct Window {
    InputFilter filter{true, true, false};

    void see(const sf::Event& event, sf::Vector2i at = {0, 0}) { filter.observe(event, at); }
    void press(Button which, sf::Vector2i at) {
        see(button(sf::Event::MouseButtonPressed, which), at);
    }
    void release(Button which, sf::Vector2i at = {0, 0}) {
        see(button(sf::Event::MouseButtonReleased, which), at);
    }
    // The painting step: what it missed, as (button, x, y).
    std::vector<std::vector<int>> step(bool left_held, bool right_held) {
        std::vector<std::vector<int>> missed;
        for (const InputFilter::Press& press : filter.take_missed(left_held, right_held)) {
            missed.push_back({static_cast<int>(press.button), press.position.x, press.position.y});
        }
        return missed;
    }
};

using Missed = std::vector<std::vector<int>>;

TEST(InputFilter, AKeyHeldDownRepeatsUntilReleasedOrTheFocusMoves) {
    Window window;
    window.see(key(sf::Event::KeyPressed, Key::T));
    // The answer is about the event observed last, so it has to be read before the next one is fed
    // in.
    EXPECT_FALSE(window.filter.repeated());
    window.see(key(sf::Event::KeyPressed, Key::T));
    EXPECT_TRUE(window.filter.repeated());
    // Another key in between is its own press; T goes on repeating.
    window.see(key(sf::Event::KeyPressed, Key::H));
    // H counts as a new press although T is still down, which takes a memory per key and not just
    // of the last key.
    EXPECT_FALSE(window.filter.repeated());
    window.see(key(sf::Event::KeyPressed, Key::T));
    EXPECT_TRUE(window.filter.repeated());
    window.see(key(sf::Event::KeyReleased, Key::T));
    window.see(key(sf::Event::KeyPressed, Key::T));
    // The release in between makes this a new press, even though T had been pressed three times
    // before.
    EXPECT_FALSE(window.filter.repeated());
    // Released while the focus was elsewhere: the next press here is a press.
    window.see(of_type(sf::Event::LostFocus));
    window.see(of_type(sf::Event::GainedFocus));
    window.see(key(sf::Event::KeyPressed, Key::T));
    EXPECT_FALSE(window.filter.repeated());
    // Keys SFML cannot name never count as held.
    window.see(key(sf::Event::KeyPressed, Key::Unknown));
    // SFML gives the same code to every key it cannot name, so two such presses in a row may come
    // from two different keys and must not be taken for a repeat.
    window.see(key(sf::Event::KeyPressed, Key::Unknown));
    EXPECT_FALSE(window.filter.repeated());
}

// On a busy machine a held key's repeat can come as a release alone, the key still down, and
// then its press: that press repeats the key, it is no fresh one. A release with the key up is.
TEST(InputFilter, AReleaseOfAKeyStillDownIsHalfARepeat) {
    Window window;
    window.see(key(sf::Event::KeyPressed, Key::N));
    EXPECT_FALSE(window.filter.repeated());
    window.filter.observe(key(sf::Event::KeyReleased, Key::N), {}, true);
    window.see(key(sf::Event::KeyPressed, Key::N));
    EXPECT_TRUE(window.filter.repeated());
    window.see(key(sf::Event::KeyReleased, Key::N));
    window.see(key(sf::Event::KeyPressed, Key::N));
    EXPECT_FALSE(window.filter.repeated());
}

// A shape begins where its button went down: the press's own place, until the painting step has
// read it, and none once the button is released again.
TEST(InputFilter, AHeldPressKeepsWhereItWasPressed) {
    using Position = std::optional<sf::Vector2i>;
    Window window;
    EXPECT_EQ(window.filter.held_press_at(Button::Left), Position());
    window.press(Button::Left, {40, 50});
    EXPECT_EQ(window.filter.held_press_at(Button::Left), Position(sf::Vector2i(40, 50)));
    EXPECT_EQ(window.filter.held_press_at(Button::Right), Position());
    window.step(true, false);
    EXPECT_EQ(window.filter.held_press_at(Button::Left), Position()) << "read by the step";
    window.release(Button::Left, {41, 51});
    window.press(Button::Left, {90, 20});
    window.release(Button::Left, {91, 21});
    EXPECT_EQ(window.filter.held_press_at(Button::Left), Position()) << "a click, gone again";
    window.press(Button::Left, {7, 8});
    EXPECT_EQ(window.filter.held_press_at(Button::Left), Position(sf::Vector2i(7, 8)));
}

TEST(InputFilter, EscapeQuitsOnlyWithTheFocusAndOnlyWhenPressedHere) {
    Window window;
    // The argument is whether Escape is down right now. This first call sees it up, and the next
    // one sees it go down with the focus here, which is what quits.
    EXPECT_FALSE(window.filter.escape_quits(false));
    EXPECT_TRUE(window.filter.escape_quits(true));

    window.see(of_type(sf::Event::LostFocus));
    EXPECT_FALSE(window.filter.escape_quits(true)) << "Escape in another program";
    // The focus comes back while that Escape is still down: still not meant for this window.
    window.see(of_type(sf::Event::GainedFocus));
    EXPECT_FALSE(window.filter.escape_quits(true));
    window.see(of_type(sf::Event::MouseMoved));
    // An unrelated event must not clear the memory of an Escape that is still down.
    EXPECT_FALSE(window.filter.escape_quits(true));
    // Once seen up, the next Escape is this window's.
    EXPECT_FALSE(window.filter.escape_quits(false));
    EXPECT_TRUE(window.filter.escape_quits(true));

    // Held since elsewhere, Escape repeats here once the focus comes: no quitting on that. Its
    // release here counts as seen up, even if no check saw it before it went down again.
    window.see(of_type(sf::Event::LostFocus));
    window.see(of_type(sf::Event::GainedFocus));
    // No check ran while the focus was away this time, so the loss of focus alone must be enough
    // to make the filter wait for Escape to come up.
    EXPECT_FALSE(window.filter.escape_quits(true));
    window.see(key(sf::Event::KeyPressed, Key::Escape));
    // A press event is no proof of a new press, because a key that is held down keeps sending
    // them.
    EXPECT_FALSE(window.filter.escape_quits(true));
    window.see(key(sf::Event::KeyReleased, Key::Escape));
    window.see(key(sf::Event::KeyPressed, Key::Escape));
    EXPECT_TRUE(window.filter.escape_quits(true));

    // Down when the window opened: not this window's either.
    InputFilter opened_with_escape_down(true, true, true);
    EXPECT_FALSE(opened_with_escape_down.escape_quits(true));
    InputFilter unfocused(false, true, false);
    // Escape was up at the start here, so the missing focus is the sole reason for the refusal.
    EXPECT_FALSE(unfocused.escape_quits(true));
}

TEST(InputFilter, PaintingWantsTheFocusAndThePointer) {
    Window window;
    EXPECT_TRUE(window.filter.may_paint());
    window.see(of_type(sf::Event::MouseLeft));
    EXPECT_FALSE(window.filter.may_paint());
    window.see(of_type(sf::Event::MouseEntered));
    EXPECT_TRUE(window.filter.may_paint());
    window.see(of_type(sf::Event::LostFocus));
    // The pointer is still inside, so the focus alone decides this answer.
    EXPECT_FALSE(window.filter.may_paint());
    window.see(of_type(sf::Event::GainedFocus));
    // No MouseEntered was sent since the focus left, so the filter must have kept the pointer's
    // state apart from the focus.
    EXPECT_TRUE(window.filter.may_paint());
}

// Each case: the events between two painting steps, and what the second step sees held.
TEST(InputFilter, APressThePaintingStepDidNotSeeHeldIsPaintedOnceWhereItWas) {
    // Kept as int so that they can stand in the number lists step returns.
    const int left = sf::Mouse::Left;
    const int right = sf::Mouse::Right;
    {
        SCOPED_TRACE("a click between two steps");
        Window window;
        window.press(Button::Left, {40, 50});
        window.release(Button::Left);
        EXPECT_EQ(window.step(false, false), (Missed{{left, 40, 50}}));
        EXPECT_EQ(window.step(false, false), Missed{}) << "once only";
    }
    {
        SCOPED_TRACE("a press still held: painted as always, by the held state");
        Window window;
        window.press(Button::Left, {40, 50});
        // The held state covers this press, so it is not reported as missed. The release
        // afterwards must not turn it into a missed click, or the spot would be painted a second
        // time.
        EXPECT_EQ(window.step(true, false), Missed{});
        window.release(Button::Left);
        EXPECT_EQ(window.step(false, false), Missed{});
    }
    {
        SCOPED_TRACE("released before the step, its release event not yet come");
        Window window;
        window.press(Button::Right, {7, 8});
        // The press counts as missed as soon as a step sees the button up, without waiting for the
        // release event. When that event does come, it must add nothing.
        EXPECT_EQ(window.step(false, false), (Missed{{right, 7, 8}}));
        window.release(Button::Right);
        EXPECT_EQ(window.step(false, false), Missed{});
    }
    {
        SCOPED_TRACE("seen held before its press event came");
        Window window;
        // The live state can run ahead of the event queue. This step already paints for the press,
        // so the press event that follows belongs to a stroke that was painted and is dropped.
        EXPECT_EQ(window.step(true, false), Missed{});
        window.press(Button::Left, {1, 1});
        window.release(Button::Left);
        EXPECT_EQ(window.step(false, false), Missed{});
    }
    {
        SCOPED_TRACE("held, released, then two quick clicks and a press still held");
        Window window;
        window.press(Button::Left, {1, 1});
        EXPECT_EQ(window.step(true, false), Missed{});
        window.release(Button::Left);
        window.press(Button::Left, {2, 2});
        window.release(Button::Left);
        window.press(Button::Right, {3, 3});
        window.release(Button::Right);
        window.press(Button::Left, {4, 4});
        // Of four presses, (1, 1) was seen held by the first step and (4, 4) is being held now.
        // The two in between were over before this step, and they come back in the order they were
        // made, across both buttons.
        EXPECT_EQ(window.step(true, false), (Missed{{left, 2, 2}, {right, 3, 3}}));
    }
    {
        SCOPED_TRACE("the middle button is no brush");
        Window window;
        window.press(Button::Middle, {1, 1});
        window.release(Button::Middle);
        EXPECT_EQ(window.step(false, false), Missed{});
    }
    {
        SCOPED_TRACE("pressed with the pointer elsewhere, or without the focus");
        Window window;
        window.see(of_type(sf::Event::MouseLeft));
        window.press(Button::Left, {1, 1});
        window.release(Button::Left);
        window.see(of_type(sf::Event::MouseEntered));
        // A press is judged when it happens: the pointer coming back before the step does not make
        // it count.
        EXPECT_EQ(window.step(false, false), Missed{});
        window.see(of_type(sf::Event::LostFocus));
        window.press(Button::Left, {1, 1});
        window.release(Button::Left);
        EXPECT_EQ(window.step(false, false), Missed{});
    }
    {
        SCOPED_TRACE("more than it keeps");
        Window window;
        for (int i = 0; i < 20; ++i) {
            window.press(Button::Left, {i, i});
            window.release(Button::Left);
        }
        // Twenty clicks without a step between them exceed the limit, so the list stops growing at
        // max_presses. The test checks how many are kept, not which ones.
        EXPECT_EQ(window.step(false, false).size(), InputFilter::max_presses);
    }
}

// A release and a new press between two steps: the step sees the button held at both, as if it
// had never gone up, but the events say the stroke ended where it was released and a new one
// began. Each case: the events between two steps, and what the second step may read of them
// before it takes the missed presses, which starts the next pass afresh.
TEST(InputFilter, AReleaseAndAPressBetweenTwoStepsEndOneStrokeAndBeginAnother) {
    using Position = std::optional<sf::Vector2i>;
    {
        SCOPED_TRACE("held, then released and pressed elsewhere");
        Window window;
        window.press(Button::Left, {10, 10});
        EXPECT_EQ(window.step(true, false), Missed{});
        EXPECT_FALSE(window.filter.stroke_ended());
        window.release(Button::Left, {12, 11});
        window.press(Button::Left, {300, 200});
        EXPECT_TRUE(window.filter.stroke_ended());
        EXPECT_EQ(window.filter.released_at(Button::Left), Position(sf::Vector2i(12, 11)));
        EXPECT_EQ(window.filter.released_at(Button::Right), Position());
        EXPECT_FALSE(window.filter.painting_buttons_up()) << "pressed again";
        // The new press is still down: painted by the held state, not as a missed one.
        EXPECT_EQ(window.step(true, false), Missed{});
        EXPECT_FALSE(window.filter.stroke_ended()) << "once only";
        EXPECT_EQ(window.filter.released_at(Button::Left), Position());
        EXPECT_EQ(window.step(true, false), Missed{});
        EXPECT_FALSE(window.filter.stroke_ended()) << "held on: the same stroke";
    }
    {
        SCOPED_TRACE("seen held before its press event came, then released and pressed again");
        Window window;
        EXPECT_EQ(window.step(true, false), Missed{});
        window.press(Button::Left, {1, 1});
        window.release(Button::Left, {2, 2});
        EXPECT_TRUE(window.filter.stroke_ended());
        window.press(Button::Left, {3, 3});
        EXPECT_EQ(window.step(true, false), Missed{});
    }
    {
        SCOPED_TRACE("a click between the strokes: painted once, and the strokes apart");
        Window window;
        window.press(Button::Left, {1, 1});
        EXPECT_EQ(window.step(true, false), Missed{});
        window.release(Button::Left);
        window.press(Button::Left, {2, 2});
        window.release(Button::Left);
        window.press(Button::Left, {3, 3});
        EXPECT_TRUE(window.filter.stroke_ended());
        EXPECT_EQ(window.step(true, false), (Missed{{sf::Mouse::Left, 2, 2}}));
    }
    {
        SCOPED_TRACE("the left button held on while the right is clicked: one stroke");
        Window window;
        window.press(Button::Left, {1, 1});
        EXPECT_EQ(window.step(true, false), Missed{});
        window.press(Button::Right, {2, 2});
        window.release(Button::Right, {2, 2});
        EXPECT_FALSE(window.filter.stroke_ended());
        EXPECT_EQ(window.filter.released_at(Button::Right), Position(sf::Vector2i(2, 2)));
        EXPECT_EQ(window.filter.released_at(Button::Left), Position());
    }
    {
        SCOPED_TRACE("the left button down before the right comes up: one stroke");
        Window window;
        window.press(Button::Right, {1, 1});
        EXPECT_EQ(window.step(false, true), Missed{});
        window.press(Button::Left, {1, 1});
        window.release(Button::Right, {1, 1});
        EXPECT_FALSE(window.filter.stroke_ended());
        EXPECT_FALSE(window.filter.painting_buttons_up());
        EXPECT_EQ(window.step(true, false), Missed{});
        // Then both come up, one after the other, and the left goes down again.
        window.release(Button::Left, {4, 4});
        EXPECT_TRUE(window.filter.stroke_ended());
        EXPECT_TRUE(window.filter.painting_buttons_up());
        window.press(Button::Left, {5, 5});
        EXPECT_FALSE(window.filter.painting_buttons_up());
        EXPECT_TRUE(window.filter.stroke_ended());
    }
    {
        SCOPED_TRACE("down as the events tell: pressed here, or seen held since");
        Window window;
        EXPECT_FALSE(window.filter.pressed_here(Button::Left)) << "held, but pressed elsewhere";
        EXPECT_EQ(window.step(false, false), Missed{});
        window.press(Button::Left, {1, 1});
        EXPECT_TRUE(window.filter.pressed_here(Button::Left));
        EXPECT_FALSE(window.filter.pressed_here(Button::Right));
        EXPECT_EQ(window.step(true, false), Missed{});
        EXPECT_TRUE(window.filter.pressed_here(Button::Left)) << "seen held";
        window.release(Button::Left);
        EXPECT_FALSE(window.filter.pressed_here(Button::Left));
        EXPECT_FALSE(window.filter.pressed_here(Button::Middle));
    }
    {
        SCOPED_TRACE("the middle button ends no stroke");
        Window window;
        window.press(Button::Left, {1, 1});
        EXPECT_EQ(window.step(true, false), Missed{});
        window.press(Button::Middle, {1, 1});
        window.release(Button::Middle, {1, 1});
        EXPECT_FALSE(window.filter.stroke_ended());
        EXPECT_EQ(window.filter.released_at(Button::Middle), Position());
    }
}

}  // namespace
