#pragma once

#include "catalogue/catalogue.hpp"
#include "persistence/scene_file.hpp"
#include "persistence/scene_format.hpp"

#include <SFML/System/String.hpp>

#include <ctime>
#include <optional>
#include <string>

// The window's side of scenes: what the title says, where a world without a scene is saved, and
// what a save or a revert tells the user.

// "Siltbox - NAME" with a scene open, plain "Siltbox" without; the name is decoded from UTF-8.
sf::String window_title(const std::optional<std::string>& scene);

// The file a world without a scene is first saved to, in the working folder: the local time of
// `when`, and from `attempt` 1 on a number that keeps it clear of a file of the same second.
std::string new_scene_path(std::time_t when, int attempt);

// Saves `world` to the open scene, or to a new file that then becomes the open scene: in the
// working folder, or where new_file_folder() puts scenes when that is the home folder or cannot
// be written to (and the status line then names the file in full). Returns the status line's text;
// a failure also goes to standard error.
// The file's material table names the materials of `catalogue`, the one the world steps under.
std::string save_world(std::optional<std::string>& scene, const World& world,
                       const Catalogue& catalogue = *builtin_catalogue());

// The world in the open scene's file, or the reason it cannot be had (no scene open, or the file
// refused). Leaves everything else alone, so the caller decides when the running world is
// replaced. The file's materials are looked up in `catalogue`, the one the running world steps
// under.
SceneLoad revert_world(const std::optional<std::string>& scene,
                       const Catalogue& catalogue = *builtin_catalogue());

// A message for standard error ("siltbox: ...") as the status line shows it, without the name.
std::string without_program(const std::string& message);

// The status line's text for a refused load; the message also goes to standard error.
std::string report_open_failure(const std::string& path, const std::string& reason);
