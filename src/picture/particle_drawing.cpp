#include "sand/particle_simulation.hpp"

#include "picture/grid_picture.hpp"

#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/RenderWindow.hpp>

#include <optional>

// Drawing only reads the grid: the grid's picture and the brush outline.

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
