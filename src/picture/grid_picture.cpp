#include "picture/grid_picture.hpp"

#include "picture/cell_colors.hpp"
#include "picture/glow.hpp"
#include "picture/pressure_colors.hpp"

#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/Vertex.hpp>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <optional>

// Two layouts, by the world's geometry:
// - cells with gaps between them (pitch 3 and up): a line of texels per row of cells, each cell
//   cell_px texels wide and each gap one fully transparent texel, so that gaps keep whatever lies
//   beneath. Each row of cells is drawn as a strip cell_px units high that stretches its line
//   downwards; the gap rows between the strips are never touched.
// - cells that touch (pitch 1 and 2): one texel per cell, and one rectangle the size of the grid
//   that magnifies the texture by the pitch. Texture sampling picks the nearest texel by the same
//   pixel-centre rule that fills a square, so each cell still covers exactly its square.
// Both keep the upload to a texel per cell column: 166 thousand texels for the largest world.

namespace {

// Two triangles covering a rectangle, written to out[0] ... out[5]. With whole-pixel corners they
// cover exactly the pixels a rectangle shape there would. texture_area gives the texture
// coordinates of the same corners.
void put_rectangle(sf::Vertex* out, const sf::FloatRect& area, sf::Color color,
                   const sf::FloatRect& texture_area = sf::FloatRect()) {
    const auto corner = [&](float x, float y) {
        return sf::Vertex({area.left + x * area.width, area.top + y * area.height}, color,
                          {texture_area.left + x * texture_area.width,
                           texture_area.top + y * texture_area.height});
    };
    const sf::Vertex top_left = corner(0.0f, 0.0f);
    const sf::Vertex top_right = corner(1.0f, 0.0f);
    const sf::Vertex bottom_right = corner(1.0f, 1.0f);
    const sf::Vertex bottom_left = corner(0.0f, 1.0f);
    const sf::Vertex corners[6] = {top_left, top_right,    bottom_right,
                                   top_left, bottom_right, bottom_left};
    std::copy(std::begin(corners), std::end(corners), out);
}

sf::FloatRect to_float(const sf::IntRect& rect) {
    return {static_cast<float>(rect.left), static_cast<float>(rect.top),
            static_cast<float>(rect.width), static_cast<float>(rect.height)};
}

// The grid as two triangles per cell, all in one draw: for a grid too wide for any texture, which
// only tests make. It builds its vertices for the one call.
void draw_squares(const ParticleSimulation& sim, sf::RenderTarget& target, CellColoring coloring) {
    const GridGeometry& geometry = sim.get_geometry();
    const sf::Vector2i size = geometry.size();
    const std::vector<Particle>& cells = sim.get_cells();
    sf::VertexArray squares(sf::Triangles, static_cast<std::size_t>(size.x) * size.y * 6);
    std::size_t vertex = 0;
    for (int i = 0; i < size.x; ++i) {
        for (int j = 0; j < size.y; ++j) {
            const Particle& particle = cells[static_cast<std::size_t>(j) * size.x + i];
            const AirField& air = sim.get_air();
            const std::optional<sf::Color> glow = coloring == CellColoring::Standard
                                                      ? glow_of(particle, sim.get_catalogue())
                                                      : std::nullopt;
            const sf::Color color =
                coloring == CellColoring::Pressure
                    ? pressure_cell_color(
                          particle, air.cells() == 0 ? 0.0f : air.pressure[air.index_over(i, j)])
                    : glow.value_or(cell_color(particle, coloring));
            put_rectangle(&squares[vertex], to_float(geometry.square({i, j})), color);
            vertex += 6;
        }
    }
    target.draw(squares, sf::RenderStates::Default);
}

}  // namespace

void GridPicture::lay_out(const GridGeometry& geometry) {
    const sf::Vector2i size = geometry.size();
    if (laid_out_for == size) {
        return;
    }
    const bool touching = geometry.gap() == 0;
    const unsigned columns = static_cast<unsigned>(size.x);
    const unsigned rows = static_cast<unsigned>(size.y);
    texture_size =
        sf::Vector2u(touching ? columns : columns * static_cast<unsigned>(geometry.pitch()), rows);
    texture_made = false;
    // Gap texels stay transparent from here on; each frame rewrites only the cells.
    texels.assign(static_cast<std::size_t>(texture_size.x) * texture_size.y, 0);
    texels.shrink_to_fit();
    row_texels.assign(touching ? 0 : columns, 0);
    row_texels.shrink_to_fit();

    const sf::Vector2i extent = geometry.extent();
    if (touching) {
        rectangles.resize(6);
        put_rectangle(
            &rectangles[0],
            {0.0f, 0.0f, static_cast<float>(extent.x), static_cast<float>(extent.y)},
            sf::Color::White,
            {0.0f, 0.0f, static_cast<float>(texture_size.x), static_cast<float>(texture_size.y)});
    } else {
        rectangles.resize(static_cast<std::size_t>(size.y) * 6);
        const float right = static_cast<float>(extent.x);
        const float strip_height = static_cast<float>(geometry.cell_px());
        for (int j = 0; j < size.y; ++j) {
            const float top = static_cast<float>(geometry.square({0, j}).top);
            put_rectangle(&rectangles[static_cast<std::size_t>(j) * 6],
                          {0.0f, top, right, strip_height}, sf::Color::White,
                          {0.0f, static_cast<float>(j), right, 1.0f});
        }
    }
    laid_out_for = size;
}

bool GridPicture::fit_texture() {
    if (texture_made) {
        return true;
    }
    const unsigned largest = sf::Texture::getMaximumSize();
    if (texture_size.x == 0 || texture_size.y == 0 || texture_size.x > largest ||
        texture_size.y > largest || !texture.create(texture_size.x, texture_size.y)) {
        return false;
    }
    texture_made = true;
    return true;
}

void GridPicture::fill_texels(const ParticleSimulation& sim, CellColoring coloring) {
    const GridGeometry& geometry = sim.get_geometry();
    const sf::Vector2i size = geometry.size();
    const Particle* const cells = sim.get_cells().data();
    const bool pressure = coloring == CellColoring::Pressure;
    if (geometry.gap() == 0) {
        // Texels and cells line up one to one.
        if (pressure) {
            for (int j = 0; j < size.y; ++j) {
                pressure_texels(sim, j, texels.data() + static_cast<std::size_t>(j) * size.x);
            }
            return;
        }
        cell_texels(cells, static_cast<std::size_t>(size.x) * size.y, coloring, texels.data());
        if (coloring == CellColoring::Standard) {
            put_glows(cells, static_cast<std::size_t>(size.x) * size.y, sim.get_catalogue(),
                      texels.data());
        }
        return;
    }
    const int pitch = geometry.pitch();
    const int side = geometry.cell_px();
    const std::size_t line_length = texture_size.x;
    for (int j = 0; j < size.y; ++j) {
        const Particle* const row = cells + static_cast<std::size_t>(j) * size.x;
        if (pressure) {
            pressure_texels(sim, j, row_texels.data());
        } else {
            cell_texels(row, row_texels.size(), coloring, row_texels.data());
            if (coloring == CellColoring::Standard) {
                put_glows(row, row_texels.size(), sim.get_catalogue(), row_texels.data());
            }
        }
        std::uint32_t* const line = texels.data() + static_cast<std::size_t>(j) * line_length;
        for (int i = 0; i < size.x; ++i) {
            std::fill_n(line + i * pitch, side, row_texels[static_cast<std::size_t>(i)]);
        }
    }
}

void GridPicture::prepare(const ParticleSimulation& sim, CellColoring coloring) {
    lay_out(sim.get_geometry());
    fill_texels(sim, coloring);
    prepared = true;
    prepared_coloring = coloring;
}

void GridPicture::draw(const ParticleSimulation& sim, sf::RenderTarget& target,
                       CellColoring coloring) {
    if (!prepared || prepared_coloring != coloring || laid_out_for != sim.get_geometry().size()) {
        prepare(sim, coloring);
    }
    prepared = false;
    if (!fit_texture()) {
        draw_squares(sim, target, coloring);
        return;
    }
    texture.update(reinterpret_cast<const sf::Uint8*>(texels.data()));
    sf::RenderStates states;
    states.texture = &texture;
    target.draw(rectangles, states);
}
