#pragma once

#include <cstddef>
#include <string>

// A scene's name as the user types it in the window (Ctrl+Shift+S), made into a file's path, or
// refused with the reason.

struct NamedScene {
    // The path the scene is saved to; empty when the name is refused.
    std::string path;
    // Why the name is refused; empty when it is not.
    std::string refusal;
};

// The most bytes a typed name may take, its extension included.
constexpr std::size_t longest_scene_name = 200;

// `typed` (UTF-8) in `folder`, with ".silt" after it unless it ends so already. Refused: a name
// with nothing but spaces, one that begins with a dot (the file would be hidden), holds a slash
// or a control character, or is longer than longest_scene_name. Whether a file of the name is
// there already is the caller's to ask.
NamedScene name_scene(const std::string& typed, const std::string& folder);
