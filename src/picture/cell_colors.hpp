#pragma once

#include "sand/particles.hpp"

#include <SFML/Graphics/Color.hpp>

#include <cstddef>
#include <cstdint>

// The colour the temperature colouring gives a particle that is not air: black at -273 through
// indigo, blue, magenta, red and yellow to white at 3000, every channel clamped to 0 ... 255.
sf::Color temperature_color(float temp);
// The colour a particle is drawn in: its own, or in the temperature colouring its temperature's
// unless it is air.
sf::Color cell_color(const Particle& particle, bool use_temp_coloring);
// The colours cell_color gives `count` cells, each as a texel: its red, green, blue and alpha
// bytes in that order. The temperature colouring is worked out four cells at a time.
void cell_texels(const Particle* cells, std::size_t count, bool use_temp_coloring,
                 std::uint32_t* texels);
