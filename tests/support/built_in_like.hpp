#pragma once

#include "catalogue/catalogue.hpp"

#include <cstddef>
#include <memory>
#include <string>

// A catalogue of `count` materials like the built-in ones, for what reads a whole catalogue (the
// panel, a scene's table of names, the command line's lists): the built-in catalogue, then copies
// of its materials after air in turn, each under its original's name and a letter for its round
// ("rock-b", ... "drain-b", "rock-c", ...). A copy moves and changes phase as its original does;
// it takes part in no reaction.
inline Catalogue built_in_like_catalogue(std::size_t count) {
    Catalogue catalogue = make_builtin_catalogue();
    const std::size_t builtin = catalogue.count;
    for (std::size_t m = builtin; m < count && m < material_capacity; ++m) {
        const std::size_t copied = m - builtin;
        const std::size_t original = 1 + copied % (builtin - 1);
        const char round = static_cast<char>('b' + copied / (builtin - 1));
        catalogue.materials.data[m] = catalogue.materials.data[original];
        catalogue.traits.data[m] = catalogue.traits.data[original];
        catalogue.traits.data[m].name += std::string("-") + round;
        catalogue.materials.data[m].identifier += std::string(" ") + round;
        catalogue.count = m + 1;
    }
    return catalogue;
}
