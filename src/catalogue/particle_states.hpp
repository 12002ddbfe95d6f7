#pragma once

#include "catalogue/catalogue.hpp"

#include <cstdint>

// What a particle's state byte may hold, for the materials of a catalogue.

// The state a new particle of `material` starts with: its whole life for what ages, else 0.
std::uint8_t initial_state(const Catalogue& catalogue, MaterialID material);

// Whether a cloner of the catalogue takes `material`: anything but air, a cloner or a drain.
bool clonable(const Catalogue& catalogue, MaterialID material);

// Whether a step can leave a particle of `material` with `state`.
bool state_possible(const Catalogue& catalogue, MaterialID material, std::uint8_t state);
