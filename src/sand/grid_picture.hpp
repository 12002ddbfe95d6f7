#pragma once

#include "sand/particle_simulation.hpp"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <optional>
#include <vector>

// The grid's drawing, kept from frame to frame: one small texture that holds a texel for every
// cell's colour, and the rectangles that stretch it over the grid's area of the picture. Drawn
// from one texture, the grid costs a few textured rectangles instead of a square per cell, and
// once it is made, a frame only rewrites the texels and uploads them.
//
// Whoever draws the grid every frame owns one: the frame loop does. A picture follows the world
// it is given, and remakes itself for a world of another size, so it never holds more than the
// world it last drew.
class GridPicture {
public:
    void draw(const ParticleSimulation& sim, sf::RenderTarget& target, bool use_temp_coloring);

private:
    // Makes the texture and the rectangles for a world of this geometry; false when the texture
    // cannot be had (a grid too wide for one texture).
    bool fit(const GridGeometry& geometry);
    void fill_texels(const ParticleSimulation& sim, bool use_temp_coloring);

    // The world size the texture was made for; none while there is no texture.
    std::optional<sf::Vector2i> made_for;
    sf::Texture texture;
    std::vector<std::uint32_t> texels;
    sf::VertexArray rectangles{sf::Triangles};
};
