#include "sand/particle_simulation.hpp"

#include <SFML/Graphics/PrimitiveType.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/Vertex.hpp>
#include <SFML/Graphics/VertexArray.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

// The grid's drawing made from one small texture: a line of texels per row of cells, each cell
// cell_px texels wide and each gap one fully transparent texel, so that gaps keep whatever lies
// beneath. Each row of cells is drawn as a strip cell_px pixels high that stretches its line of
// texels downwards; the gap rows between the strips are never touched. A few dozen textured
// rectangles cost a fraction of thousands of small squares, and a texel per cell column keeps the
// upload each frame small. The texture, its texels and the strips are reused from frame to frame,
// made on the first draw and never destroyed: they live in the GL context, which is gone by the
// time static objects would be torn down.
struct GridPicture {
    sf::Vector2i grid_size;
    sf::Texture texture;
    std::vector<std::uint32_t> texels;
    sf::VertexArray strips{sf::Triangles};
};

GridPicture& grid_picture() {
    static GridPicture* const picture = new GridPicture;
    return *picture;
}

// A colour as a texel: its four bytes in red, green, blue, alpha order, as the texture takes them.
std::uint32_t to_texel(sf::Color color) {
    const sf::Uint8 bytes[4] = {color.r, color.g, color.b, color.a};
    std::uint32_t texel = 0;
    std::memcpy(&texel, bytes, sizeof texel);
    return texel;
}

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

// Heat can push a band's product past 255 (above 3000 degrees) or below 0 (below -273). Clamping
// before the conversion keeps such cells white or black instead of wrapping round to an unrelated
// colour. Written with comparisons that fail for NaN so that it, too, ends at 0.
sf::Uint8 to_channel(float value) {
    if (!(value > 0.0f)) {
        return 0;
    }
    if (value >= 255.0f) {
        return 255;
    }
    return static_cast<sf::Uint8>(value);
}

}  // namespace

// Black through indigo at 0, blue to magenta at 1000, red to yellow at 2000, then on to white at
// 3000. Each test includes its bound, so a bound belongs to the lower band.
sf::Color temperature_color(float temp) {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    if (temp <= 0.0f) {
        const float ratio = (temp + 273.0f) / 273.0f;
        red = ratio * 75.0f;
        blue = ratio * 130.0f;
    } else if (temp <= 1000.0f) {
        const float ratio = temp / 1000.0f;
        red = ratio * 255.0f;
        blue = 255.0f;
    } else if (temp <= 2000.0f) {
        const float ratio = (temp - 1000.0f) / 1000.0f;
        red = 255.0f;
        green = ratio * 255.0f;
    } else {
        const float ratio = (temp - 2000.0f) / 1000.0f;
        red = 255.0f;
        green = 255.0f;
        blue = ratio * 255.0f;
    }
    return sf::Color(to_channel(red), to_channel(green), to_channel(blue), 255);
}

void ParticleSimulation::draw_sfml(sf::RenderTarget& target, bool use_temp_coloring) const {
    const int stride = cell_px + gap;
    const unsigned width = static_cast<unsigned>(size.x * stride);
    const unsigned height = static_cast<unsigned>(size.y);
    GridPicture& picture = grid_picture();
    if (picture.grid_size != size) {
        const unsigned largest = sf::Texture::getMaximumSize();
        if (width > largest || height > largest || !picture.texture.create(width, height)) {
            picture.grid_size = sf::Vector2i();
            draw_cells(target, use_temp_coloring);
            return;
        }
        picture.grid_size = size;
        // Gap texels stay transparent from here on; each frame rewrites only the cells.
        picture.texels.assign(static_cast<std::size_t>(width) * height, 0);
        picture.strips.resize(static_cast<std::size_t>(size.y) * 6);
        const float right = static_cast<float>(width);
        const float strip_height = static_cast<float>(cell_px);
        for (int j = 0; j < size.y; ++j) {
            const float top = static_cast<float>(j * stride);
            const float line = static_cast<float>(j);
            put_rectangle(&picture.strips[static_cast<std::size_t>(j) * 6],
                          {0.0f, top, right, strip_height}, sf::Color::White,
                          {0.0f, line, right, 1.0f});
        }
    }

    for (int j = 0; j < size.y; ++j) {
        std::uint32_t* const line = picture.texels.data() + static_cast<std::size_t>(j) * width;
        for (int i = 0; i < size.x; ++i) {
            std::fill_n(line + i * stride, cell_px,
                        to_texel(cell_color(get_index({i, j}), use_temp_coloring)));
        }
    }
    picture.texture.update(reinterpret_cast<const sf::Uint8*>(picture.texels.data()));
    sf::RenderStates states;
    states.texture = &picture.texture;
    target.draw(picture.strips, states);
}

sf::Color ParticleSimulation::cell_color(int index, bool use_temp_coloring) const {
    const Particle& particle = particle_layers[static_cast<std::size_t>(index)];
    if (use_temp_coloring && particle.material != MaterialID::Air) {
        return temperature_color(particle.temp);
    }
    return particle.color;
}

void ParticleSimulation::draw_cells(sf::RenderTarget& target, bool use_temp_coloring) const {
    const int stride = cell_px + gap;
    const float side = static_cast<float>(cell_px);
    // Two triangles per cell with whole-pixel corners cover exactly the pixels of the cell's
    // square, all in one draw.
    sf::VertexArray squares(sf::Triangles, static_cast<std::size_t>(size.x) * size.y * 6);
    std::size_t vertex = 0;
    for (int i = 0; i < size.x; ++i) {
        for (int j = 0; j < size.y; ++j) {
            put_rectangle(
                &squares[vertex],
                {static_cast<float>(i * stride), static_cast<float>(j * stride), side, side},
                cell_color(get_index({i, j}), use_temp_coloring));
            vertex += 6;
        }
    }
    target.draw(squares, sf::RenderStates::Default);
}

void ParticleSimulation::draw_brush_outline_sfml(sf::RenderWindow& window, int brush_size,
                                                 sf::Vector2i mouse_pos) const {
    const std::optional<sf::Vector2i> centre = brush_centre(mouse_pos);
    if (!centre) {
        return;
    }
    const sf::Vector2i grid = *centre;
    const int cell_stride = cell_px + gap;
    const int half = brush_size / 2;
    const sf::Vector2i min(std::max(grid.x - half, 0), std::max(grid.y - half, 0));
    const sf::Vector2i max(std::min(grid.x + half, size.x - 1),
                           std::min(grid.y + half, size.y - 1));
    // On the far boundary line a one-cell brush covers no cell at all; a frame there would claim
    // a cell that painting leaves alone.
    if (min.x > max.x || min.y > max.y) {
        return;
    }

    const float left = static_cast<float>(min.x * cell_stride);
    const float top = static_cast<float>(min.y * cell_stride);
    const float width = static_cast<float>((max.x - min.x + 1) * cell_stride - gap);
    const float height = static_cast<float>((max.y - min.y + 1) * cell_stride - gap);

    sf::RectangleShape outline(sf::Vector2f(width, height));
    outline.setPosition(left, top);
    outline.setFillColor(sf::Color(0, 0, 0, 0));
    outline.setOutlineColor(sf::Color(255, 0, 0, 255));
    // Positive thickness puts the band outside the rectangle, over the gap line around the block,
    // so the cells inside stay fully visible.
    outline.setOutlineThickness(2.0f);
    window.draw(outline, sf::RenderStates::Default);
}
