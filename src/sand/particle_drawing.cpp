#include "sand/particle_simulation.hpp"

#include "sand/grid_picture.hpp"

#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderStates.hpp>

#include <optional>

namespace {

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

sf::Color cell_color(const Particle& particle, bool use_temp_coloring) {
    if (use_temp_coloring && particle.material != MaterialID::Air) {
        return temperature_color(particle.temp);
    }
    return particle.color;
}

void ParticleSimulation::draw_sfml(sf::RenderTarget& target, bool use_temp_coloring,
                                   GridPicture& picture) const {
    picture.draw(*this, target, use_temp_coloring);
}

void ParticleSimulation::draw_sfml(sf::RenderTarget& target, bool use_temp_coloring) const {
    GridPicture picture;
    picture.draw(*this, target, use_temp_coloring);
}

void ParticleSimulation::draw_brush_outline_sfml(sf::RenderWindow& window, int brush_size,
                                                 sf::Vector2i mouse_pos) const {
    const std::optional<CellBlock> block = geometry.brush_block(brush_size, mouse_pos);
    // On the far boundary line a one-cell brush covers no cell at all; a frame there would claim
    // a cell that painting leaves alone.
    if (!block || block->empty()) {
        return;
    }
    const sf::IntRect rect = geometry.block_rect(*block);
    const float left = static_cast<float>(rect.left);
    const float top = static_cast<float>(rect.top);
    const float width = static_cast<float>(rect.width);
    const float height = static_cast<float>(rect.height);

    sf::RectangleShape outline(sf::Vector2f(width, height));
    outline.setPosition(left, top);
    outline.setFillColor(sf::Color(0, 0, 0, 0));
    outline.setOutlineColor(sf::Color(255, 0, 0, 255));
    // Positive thickness puts the band outside the rectangle, over the gap line around the block,
    // so the cells inside stay fully visible.
    outline.setOutlineThickness(2.0f);
    window.draw(outline, sf::RenderStates::Default);
}
