#include "session/rewind.hpp"

#include "input/held_keys.hpp"
#include "session/session.hpp"
#include "ui/timeline_strip.hpp"
#include "viewport/viewport.hpp"

#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <optional>
#include <string>

namespace {

// Steps a second played backwards, and with Shift.
constexpr double backwards_rate = 60.0;
constexpr double shift_backwards_rate = 120.0;
// How long a frame may spend making steps again: what the world takes to step, at most, before
// the frame is drawn and shown.
constexpr std::chrono::milliseconds frame_work{25};

bool backspace_held(const Session& session) {
    return session.window.hasFocus() && !session.panel.is_open() &&
           sf::Keyboard::isKeyPressed(sf::Keyboard::BackSpace);
}

// What the timeline met since the last pass (rewinding, stepping back or replaying): a damaged
// record, after which it began again at the world shown.
void report_damage(Session& session) {
    if (const std::optional<std::string> damage = session.timeline.take_damage()) {
        session.status.show("cannot rewind: " + *damage);
        std::cerr << "siltbox: cannot rewind: " << *damage << std::endl;
    }
}

}  // namespace

void move_in_time(Session& session) {
    Rewind& rewind = session.rewind;
    Timeline& timeline = session.timeline;
    report_damage(session);
    const double seconds = std::min(rewind.clock.restart().asSeconds(), 0.1f);
    const bool held = backspace_held(session);
    if (rewind.dragging && !sf::Mouse::isButtonPressed(sf::Mouse::Left)) {
        rewind.dragging = false;
    }
    if (!held && !rewind.dragging && !rewind.target) {
        rewind.backwards = false;
        return;
    }
    // Whatever was painted or changed since the last look is a change at the step shown.
    timeline.observe(session.sim, gen.get_state());
    // A change may have shortened the span: a step asked for beyond it is its nearest end.
    if (rewind.target) {
        rewind.target = std::clamp(*rewind.target, timeline.first_step(), timeline.last_step());
    }
    if (held) {
        // Paused while held, and after: nothing steps forward meanwhile.
        session.paused = true;
        if (!rewind.backwards) {
            // The press itself goes one step back at once.
            rewind.owed = 1.0;
        }
        const double rate = shift_held() ? shift_backwards_rate : backwards_rate;
        rewind.owed += seconds * rate;
        // Back by whole steps, from the step reached: a world too slow to keep up goes back as
        // fast as it can, never skipping work it has begun.
        const std::uint64_t whole = static_cast<std::uint64_t>(std::floor(rewind.owed));
        if (whole > 0 && (!rewind.target || *rewind.target == timeline.position())) {
            const std::uint64_t from = timeline.position();
            const std::uint64_t back = std::min(whole, from - timeline.first_step());
            rewind.target = from - back;
            rewind.owed -= static_cast<double>(whole);
        }
        // A slow frame may go back several steps at once, but a world too slow to keep up does
        // not owe more than a tenth of a second.
        rewind.owed = std::min(rewind.owed, rate / 10.0);
    }
    rewind.backwards = held;
    if (rewind.dragging) {
        rewind.target = TimelineStrip::step_at(session.mouse_pos, timeline.first_step(),
                                               timeline.last_step(), strip_place(session));
    }
    if (!rewind.target) {
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + frame_work;
    const std::uint64_t target = *rewind.target;
    if (timeline.prepare_until(target, deadline, true)) {
        timeline.show(target, session.sim, gen);
        if (!held && !rewind.dragging) {
            rewind.target.reset();
        }
    }
    // Playing backwards: the stretch before this one, made ready while this one is shown.
    const std::uint64_t start = timeline.stretch_start(target);
    if (held && start > timeline.first_step()) {
        timeline.prepare_until(start - 1, deadline, false);
    }
}

void step_back(Session& session, const sf::Event&) {
    if (!session.paused || !session.timeline.started_yet()) {
        return;
    }
    // At once, so that the keys after it (a save) find the world there.
    Timeline& timeline = session.timeline;
    timeline.observe(session.sim, gen.get_state());
    const std::uint64_t from = session.rewind.target ? *session.rewind.target : timeline.position();
    session.rewind.target.reset();
    if (from > timeline.first_step()) {
        timeline.seek(from - 1, session.sim, gen);
    }
}

bool press_on_strip(Session& session, const sf::Event& event) {
    if (event.type != sf::Event::MouseButtonPressed ||
        event.mouseButton.button != sf::Mouse::Left || !strip_shown(session)) {
        return false;
    }
    const sf::Vector2i at =
        map_pointer_to_picture(session.window, {event.mouseButton.x, event.mouseButton.y});
    if (!TimelineStrip::contains(at, strip_place(session))) {
        return false;
    }
    session.rewind.dragging = true;
    // Set at once: a click quicker than a pass is over by the time the pass looks.
    session.rewind.target = TimelineStrip::step_at(
        at, session.timeline.first_step(), session.timeline.last_step(), strip_place(session));
    session.paused = true;
    session.buttons_to_panel = true;
    session.mouse_pos = at;
    return true;
}

const StripPlace& strip_place(const Session& session) {
    return session.player ? TimelineStrip::below_world : TimelineStrip::over_world;
}

bool strip_shown(const Session& session) {
    return session.rewind.backwards || session.rewind.dragging || session.timeline.in_past();
}
