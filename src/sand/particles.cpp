/*
 * Picks a particle's shade by shifting its material's base colour channel by channel and copying
 * alpha unchanged, without a draw.
 */
#include "sand/particles.hpp"

#include "random/distributions.hpp"

#include <algorithm>

sf::Color random_color(MaterialID material) {
    return material_color(materials[material], gen);
}

sf::Color material_color(const Material& entry, Mt19937& engine) {
    const auto vary = [&](sf::Uint8 channel) {
        const int offset = uniform_int(engine, -entry.color_offset, entry.color_offset);
        // The sum is an int, so 250 + 10 clamps to 255; cast unclamped, it would wrap to 4.
        return static_cast<sf::Uint8>(std::clamp(channel + offset, 0, 255));
    };
    // Separate statements keep the draws in the order red, green, blue.
    const sf::Uint8 r = vary(entry.base_color.r);
    const sf::Uint8 g = vary(entry.base_color.g);
    const sf::Uint8 b = vary(entry.base_color.b);
    return sf::Color(r, g, b, entry.base_color.a);
}
