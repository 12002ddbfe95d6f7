/*
 * Colours a row of cells by the air pressure over them. Each pressure becomes an opaque air
 * colour, and the colour of any material but air is blended into it. The results are written as
 * texel bytes.
 */
#include "picture/pressure_colors.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

sf::Uint8 mix(sf::Uint8 from, sf::Uint8 to, float share) {
    // A share within 0 to 1 keeps the result between the two channels, so the cast cannot
    // overflow.
    return static_cast<sf::Uint8>(
        std::lround(static_cast<float>(from) + (static_cast<float>(to) - from) * share));
}

sf::Color mixed(sf::Color from, sf::Color to, float share) {
    return sf::Color(mix(from.r, to.r, share), mix(from.g, to.g, share), mix(from.b, to.b, share),
                     255);
}

}  // namespace

// Pressure 2 is a quarter of full, its root is 0.5, and halfway to `high` gives (173, 78, 70).
sf::Color pressure_color(float pressure) {
    const sf::Color rest(110, 110, 110);
    const sf::Color high(235, 45, 30);
    const sf::Color low(35, 80, 235);
    // The square root shows the faint pressure far from a blast as well as the strong near it.
    const float share = std::sqrt(std::min(std::fabs(pressure) / pressure_view_full, 1.0f));
    return mixed(rest, pressure < 0.0f ? low : high, share);
}

sf::Color pressure_cell_color(const Particle& particle, float pressure) {
    const sf::Color air = pressure_color(pressure);
    if (particle.material == MaterialID::Air) {
        return air;
    }
    return mixed(air, particle.color, 1.0f / 3.0f);
}

void pressure_texels(const ParticleSimulation& sim, int row, std::uint32_t* texels) {
    const sf::Vector2i size = sim.get_size();
    const AirField& air = sim.get_air();
    const Particle* const cells = sim.get_cells().data() + static_cast<std::size_t>(row) * size.x;
    for (int x = 0; x < size.x; ++x) {
        // An air field without cells counts as at rest and is never indexed.
        const float pressure = air.cells() == 0 ? 0.0f : air.pressure[air.index_over(x, row)];
        const sf::Color color = pressure_cell_color(cells[x], pressure);
        const sf::Uint8 bytes[4] = {color.r, color.g, color.b, color.a};
        // Copying bytes keeps red first in memory whatever the machine's byte order.
        std::memcpy(&texels[x], bytes, sizeof bytes);
    }
}
