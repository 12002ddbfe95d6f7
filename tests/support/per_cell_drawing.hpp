#pragma once

#include "sand/particle_simulation.hpp"
#include "support/probe.hpp"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>

// The grid drawn the plain way, one square shape per cell: the pixels the grid's batched draw
// must reproduce, and the cost it is measured against.
inline void draw_grid_per_cell(const ParticleSimulation& sim, sf::RenderTarget& target,
                               bool use_temp_coloring) {
    using P = ParticleSimulationProbe;
    const sf::Vector2i size = P::size(sim);
    const int side = P::cell_px(sim);
    const int stride = side + P::gap(sim);
    sf::RectangleShape cell(sf::Vector2f(static_cast<float>(side), static_cast<float>(side)));
    for (int i = 0; i < size.x; ++i) {
        for (int j = 0; j < size.y; ++j) {
            const Particle& p = P::cells(sim)[static_cast<std::size_t>(j * size.x + i)];
            sf::Color color = p.color;
            if (use_temp_coloring && p.material != MaterialID::Air) {
                color = temperature_color(p.temp);
            }
            cell.setPosition(static_cast<float>(i * stride), static_cast<float>(j * stride));
            cell.setFillColor(color);
            target.draw(cell, sf::RenderStates::Default);
        }
    }
}
