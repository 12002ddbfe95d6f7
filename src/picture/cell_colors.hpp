#pragma once

#include "platform/values.hpp"
#include "sand/particles.hpp"

#include <cstddef>
#include <cstdint>

// The colourings the grid is drawn in: each particle's own colour, the temperature colouring
// below, the thermal-camera scale of the player's heat view, and the player's pressure view
// (picture/pressure_colors.hpp), which reads the air as well as the cells.
enum class CellColoring : std::uint8_t { Standard, Temperature, Thermal, Pressure };

// The colouring a plain flag asks for: the temperature colouring or the standard one.
constexpr CellColoring coloring_of(bool use_temp_coloring) {
    return use_temp_coloring ? CellColoring::Temperature : CellColoring::Standard;
}

// The colour the temperature colouring gives a particle that is not air: black at -273 through
// indigo, blue, magenta, red and yellow to white at 3000, every channel clamped to 0 ... 255.
sf::Color temperature_color(float temp);

// The thermal scale, ordered from cold to hot as a thermal camera shows it: pale and then deep
// blue below freezing, darkest at room temperature, then dark red, red, orange, yellow and white
// at 3000 and above; brighter with every degree above room temperature. Read from a table of
// whole degrees, so a temperature takes the colour of the whole degree at or below it.
sf::Color thermal_color(float temp);
// The temperatures where the scale's colours are fixed, from the coldest up, and those colours;
// between two of them the colour runs in a straight line.
struct ThermalStop {
    float temp;
    sf::Color color;
};
const ThermalStop* thermal_stops(std::size_t& count);

// The colour a particle is drawn in: its own, or in the temperature colourings its temperature's
// unless it is air.
sf::Color cell_color(const Particle& particle, CellColoring coloring);
inline sf::Color cell_color(const Particle& particle, bool use_temp_coloring) {
    return cell_color(particle, coloring_of(use_temp_coloring));
}
// The colours cell_color gives `count` cells, each as a texel: its red, green, blue and alpha
// bytes in that order. The temperature colouring is worked out four cells at a time.
void cell_texels(const Particle* cells, std::size_t count, CellColoring coloring,
                 std::uint32_t* texels);
inline void cell_texels(const Particle* cells, std::size_t count, bool use_temp_coloring,
                        std::uint32_t* texels) {
    cell_texels(cells, count, coloring_of(use_temp_coloring), texels);
}
