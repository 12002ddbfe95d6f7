#pragma once

#include <string>

// The folders the player's program keeps its own files in, under the user's data folder
// ($XDG_DATA_HOME, or ~/.local/share, as the XDG base directories name it): the autosave, the
// stamp library and the player's own materials. Each folder is made, with its parents, when it
// is asked for and does not exist yet; when that fails the path is still returned, and what is
// written there fails and says why.

// The program's own folder in the user's data folder: .../siltbox.
std::string user_data_folder();
// The scene the player's program keeps the world in on every way out: .../siltbox/autosave.silt.
std::string autosave_path();
// The stamps: .../siltbox/stamps.
std::string stamps_folder();
// The player's material files: .../siltbox/materials.
std::string materials_folder();
// The same folders' paths, not made: what only reads from them needs no folder.
std::string user_data_path();
std::string materials_path();
