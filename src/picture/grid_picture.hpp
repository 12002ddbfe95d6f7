#pragma once

#include "picture/cell_colors.hpp"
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
    // Works out the texels of the world as it is now, for the next draw. It touches neither the
    // texture nor the window, so it may run on the thread that has just taken a step, while the
    // world's cells are still close at hand there.
    void prepare(const ParticleSimulation& sim, CellColoring coloring);
    void prepare(const ParticleSimulation& sim, bool use_temp_coloring) {
        prepare(sim, coloring_of(use_temp_coloring));
    }
    // Draws the world from the texels prepare made for it, or from texels made now when nothing
    // was prepared (or for another size or colouring). The world must not have changed since.
    void draw(const ParticleSimulation& sim, sf::RenderTarget& target, CellColoring coloring);
    void draw(const ParticleSimulation& sim, sf::RenderTarget& target, bool use_temp_coloring) {
        draw(sim, target, coloring_of(use_temp_coloring));
    }

private:
    // Lays the texels and the rectangles out for a world of this geometry.
    void lay_out(const GridGeometry& geometry);
    // Makes the texture the texels are laid out for; false when it cannot be had (a grid too
    // wide for one texture).
    bool fit_texture();
    void fill_texels(const ParticleSimulation& sim, CellColoring coloring);

    // The world size the texels and rectangles are laid out for, and the texture's size.
    std::optional<sf::Vector2i> laid_out_for;
    sf::Vector2u texture_size;
    std::vector<std::uint32_t> texels;
    // One row's texels before each is spread over its cell's width (cells with gaps only).
    std::vector<std::uint32_t> row_texels;
    sf::VertexArray rectangles{sf::Triangles};
    // The texture, once made for texture_size.
    bool texture_made = false;
    sf::Texture texture;
    // Whether the texels hold a prepared picture that no draw has used yet, and its colouring.
    bool prepared = false;
    CellColoring prepared_coloring = CellColoring::Standard;
};
