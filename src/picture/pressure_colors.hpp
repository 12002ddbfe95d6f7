#pragma once

#include "sand/particle_simulation.hpp"
#include "sand/particles.hpp"

#include <SFML/Graphics/Color.hpp>

#include <cstdint>

// The pressure view (P, in the player's program): the world coloured by the pressure of the air
// over each cell, grey where the air is at rest, redder the higher and bluer the lower; what a
// cell holds shows through, a third of its own colour. Drawing only reads the air.

// The pressure at which the colour is at its reddest (and, below 0, its bluest).
constexpr float pressure_view_full = 8.0f;

// The colour of air at `pressure`.
sf::Color pressure_color(float pressure);
// The colour of a cell holding `particle` under air at `pressure`.
sf::Color pressure_cell_color(const Particle& particle, float pressure);
// The colours of row `row` of the world's cells, one texel each (red, green, blue and alpha bytes
// in that order), under the world's air.
void pressure_texels(const ParticleSimulation& sim, int row, std::uint32_t* texels);
