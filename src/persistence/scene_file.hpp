#pragma once

#include "persistence/scene_format.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Scene files on disk: reading one whole and checked, and writing one so that a failure at any
// point leaves the earlier file exactly as it was.

// This program's own limit, not the format's (whose additions may make a file of any size): a
// file larger than this is refused before it is read. The largest world's cells take at most
// about 1.7 MB, and a later minor version would have to add a great deal to come near it.
constexpr std::uintmax_t max_scene_file_bytes = 64u * 1024u * 1024u;

// The world in the file at `path`, or the reason it cannot be opened. Nothing outside the result
// changes, so a caller whose load fails still has its world as it was. Its materials are those of
// `catalogue`, the one the world it loads into steps under.
struct SceneLoad {
    std::optional<World> world;
    std::string error;
};
SceneLoad load_scene_file(const std::string& path,
                          const Catalogue& catalogue = *builtin_catalogue());

// Whether `path` names nothing at all yet: a scene to be made rather than opened.
bool scene_file_missing(const std::string& path);

// What a run starts from: the world in the scene at `path` when that file exists; nothing, and
// no error, when there is no scene or no file yet, for a new world; or the reason the scene
// cannot be opened.
SceneLoad load_existing_scene(const std::optional<std::string>& path,
                              const Catalogue& catalogue = *builtin_catalogue());

enum class SaveMode {
    Replace,       // the file at `path`, if any, is replaced
    KeepExisting,  // a file already at `path` is left alone and the save fails
};

// Writes `bytes` to a temporary file in the folder of `path`, flushes it to the disk and renames
// it over `path`, which keeps its owner and group where the process may give them, and its
// permissions. Only a regular file is replaced, through a symbolic link to one if need be:
// anything else (a folder, a device, a pipe, a link to nothing or a loop of links) is refused, and
// so is a read-only file. Returns the reason on failure, when the earlier file is untouched and
// the temporary is gone, even when SIGINT, SIGTERM, SIGHUP or SIGQUIT ends the program mid-save;
// nothing on success. A save first removes the temporaries of the same file that earlier saves,
// killed outright, left in its folder (see files/stale_temporaries.hpp).
std::optional<std::string> save_scene_file(const std::string& path,
                                           const std::vector<std::uint8_t>& bytes,
                                           SaveMode mode = SaveMode::Replace);

// The last component of a path: what the title and the status line call a scene, with anything
// unprintable in it escaped.
std::string scene_name(const std::string& path);

// The messages for a refused load and a failed save, with anything unprintable in the path
// escaped.
std::string open_failure_message(const std::string& path, const std::string& reason);
std::string save_failure_message(const std::string& path, const std::string& reason);
