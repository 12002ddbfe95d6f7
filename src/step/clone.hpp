#pragma once

#include "sand/particles.hpp"

#include <cstddef>
#include <cstdint>

// Part of the step: a mechanism of the newer materials (see mechanisms.hpp).

namespace step {

// The cloner takes the first material that touches it (one of the tables' clonable), then fills
// each air cell around it with it, with `chance` a step.
struct Cloning {
    bool clones = false;
    float chance = 0.0f;
};

inline Cloning cloning_of(const MaterialConduct& conduct) {
    return {conduct.clones, conduct.clone_chance};
}

template <class Turn>
void clone(Turn& turn, const Cloning& rule) {
    if (!rule.clones) {
        return;
    }
    Particle& cell = turn.cell;
    if (cell.state == 0) {
        const unsigned takes = turn.holding(turn.tables.clonable);
        if (takes != 0) {
            const MaterialID touching = turn.neighbor(Turn::lowest(takes)).material;
            cell.state = static_cast<std::uint8_t>(static_cast<unsigned>(touching) + 1);
        }
        return;
    }
    const MaterialID cloned = static_cast<MaterialID>(cell.state - 1);
    for (unsigned air = turn.holding(material_bit(MaterialID::Air)); air != 0; air &= air - 1) {
        const std::size_t k = Turn::lowest(air);
        if (turn.chance(rule.chance)) {
            turn.neighbor_becomes(k, cloned);
            turn.neighbor(k).temp = turn.world.catalogue.materials[cloned].paint_temp;
        }
    }
}

}  // namespace step
