#pragma once

#include <SFML/Window/Event.hpp>

#include <optional>
#include <string>

struct Session;

// The player's program keeps its world in one scene of the user's data folder (autosave_path()):
// once a minute, in case the program ends without a word, and on every way out. The next start
// without a scene offers it back. A write is whole or not at all (a temporary renamed over the
// file), so a failed one leaves the last autosave as it was, and says so.

// How often the running world is kept.
constexpr float autosave_seconds = 60.0f;

// Writes the world to `path`: nothing, or why it could not (the message for the status line).
// An empty world is not written: the last autosave is worth more than nothing.
std::optional<std::string> keep_world(Session& session, const std::string& path);

// Keeps the world once autosave_seconds have passed since the last time; a failure goes to the
// status line and standard error. Nothing while the offer of the last autosave stands.
void keep_every_minute(Session& session);
// Keeps the world as the program ends; a failure goes to standard error.
void keep_on_exit(Session& session);

// Offers the autosave at `path` back, when there is one: a line asks, and the next key answers.
void offer_autosave(Session& session, const std::string& path);
// While the offer stands, a key press answers it: Enter resumes the autosave, any other key starts
// afresh. True when the event was taken.
bool answer_resume(Session& session, const sf::Event& event);

// The offer's line.
const char* resume_question();
