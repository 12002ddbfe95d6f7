#pragma once

#include "catalogue/catalogue.hpp"
#include "sand/particles.hpp"

#include <SFML/Graphics/Color.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>

// What the picture shows of electricity: a particle of a glowing material (a lamp) is drawn in
// its glow colour while it is sparked, as its state's top bit says. Drawing reads the state and
// changes nothing.
std::optional<sf::Color> glow_of(const Particle& particle, const Catalogue& catalogue);
// The texels (red, green, blue and alpha bytes) of `count` cells in their standard colouring,
// with each glowing cell's glow put in: nothing to do for a catalogue without a glowing material.
void put_glows(const Particle* cells, std::size_t count, const Catalogue& catalogue,
               std::uint32_t* texels);
