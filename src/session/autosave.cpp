/*
 * Keeps the running world in a file and offers that file back at the next start. The offer is a
 * path held in session.resume_offer, and while it is set neither the timed save nor the one at
 * exit writes, so the offered file stays until the player answers. answer_resume clears the offer,
 * then loads the file through resume or leaves the fresh world running.
 */
#include "session/autosave.hpp"

#include "files/user_data.hpp"
#include "input/held_keys.hpp"
#include "persistence/scene_file.hpp"
#include "session/session.hpp"

#include <SFML/Window/Keyboard.hpp>

#include <iostream>
#include <utility>

namespace {

void report(Session& session, const std::string& message) {
    std::cerr << "siltbox: " << message << std::endl;
    session.status.show(message, 8.0f);
}

void resume(Session& session, const std::string& path) {
    SceneLoad loaded = load_scene_file(path, session.sim.get_catalogue());
    // Loading comes first, so a failure returns with the history and the running world untouched.
    if (!loaded.world) {
        report(session, "cannot resume the kept world: " + loaded.error);
        return;
    }
    // Ctrl+Z takes the fresh world back, as it does after a revert.
    session.history.record(session.sim, gen.get_state());
    // Overwrites the state just recorded, so the record has to come before it.
    restore_world(std::move(*loaded.world), session.sim, gen);
    session.timeline.restart(session.sim, gen.get_state());
    session.rewind.target.reset();
    session.status.show("resumed the world kept last time");
}

}  // namespace

std::optional<std::string> keep_world(Session& session, const std::string& path) {
    if (session.sim.get_particle_count() == 0) {
        return std::nullopt;
    }
    const std::optional<std::string> error = save_scene_file(
        path, encode_scene(capture_world(session.sim, gen), session.sim.get_catalogue()),
        SaveMode::Replace);
    if (error) {
        return "cannot keep the world in " + path + ": " + *error +
               " (the world kept before is as it was)";
    }
    return std::nullopt;
}

void keep_every_minute(Session& session) {
    if (session.resume_offer ||
        session.since_autosave.getElapsedTime().asSeconds() < autosave_seconds) {
        return;
    }
    // Restarted before the write, so a failed one is tried again after a full interval, not at the
    // next call.
    session.since_autosave.restart();
    if (const std::optional<std::string> error = keep_world(session, autosave_path())) {
        report(session, *error);
    }
}

void keep_on_exit(Session& session) {
    // Unanswered, the offer keeps the last autosave for the next start.
    if (session.resume_offer) {
        return;
    }
    if (const std::optional<std::string> error = keep_world(session, autosave_path())) {
        std::cerr << "siltbox: " << *error << std::endl;
    }
}

void offer_autosave(Session& session, const std::string& path) {
    if (!scene_file_missing(path)) {
        session.resume_offer = path;
    }
}

bool answer_resume(Session& session, const sf::Event& event) {
    if (!session.resume_offer) {
        return false;
    }
    // Modifiers and repeats are taken but do not answer: Shift alone leaves the offer standing.
    if (event.type != sf::Event::KeyPressed || modifier_key(event.key.code) ||
        session.input.repeated()) {
        return event.type == sf::Event::KeyPressed;
    }
    const std::string path = std::move(*session.resume_offer);
    session.resume_offer.reset();
    // Without this, an offer left standing for five minutes could be followed at once by a timed
    // save over the kept file.
    session.since_autosave.restart();
    session.swallow_text = true;
    if (event.key.code == sf::Keyboard::Enter) {
        resume(session, path);
    } else {
        session.status.show("a fresh world: the kept one goes when this one is kept");
    }
    return true;
}

const char* resume_question() {
    return "The world from last time is kept: Enter resumes it, any other key starts afresh";
}
