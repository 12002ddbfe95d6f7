#pragma once

#include "picture/cell_colors.hpp"
#include "sand/particle_simulation.hpp"
#include "support/probe.hpp"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>

// The grid drawn the plain way, one square shape per cell: the pixels the grid's batched draw
// must reproduce, and the cost it is measured against.
inline void draw_grid_per_cell(const ParticleSimulation& sim, sf::RenderTarget& target,
                               bool use_temp_coloring) {
    using P = ParticleSimulationProbe;
    const GridGeometry& geometry = sim.get_geometry();
    const sf::Vector2i size = geometry.size();
    const float side = static_cast<float>(geometry.cell_px());
    sf::RectangleShape cell(sf::Vector2f(side, side));
    for (int i = 0; i < size.x; ++i) {
        for (int j = 0; j < size.y; ++j) {
            const Particle& p = P::cells(sim)[static_cast<std::size_t>(j * size.x + i)];
            sf::Color color = p.color;
            if (use_temp_coloring && p.material != MaterialID::Air) {
                color = temperature_color(p.temp);
            }
            const sf::IntRect square = geometry.square({i, j});
            cell.setPosition(static_cast<float>(square.left), static_cast<float>(square.top));
            cell.setFillColor(color);
            target.draw(cell, sf::RenderStates::Default);
        }
    }
}
