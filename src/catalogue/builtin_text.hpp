#pragma once

// The built-in catalogue file, data/materials.toml, as the build carries it into the program
// (scripts/embed-text.cmake writes its definition): the program needs no copy on disk.
extern const char builtin_materials_text[];
// The further materials of the player's program, data/more-materials.toml, carried the same way.
extern const char carried_materials_text[];
