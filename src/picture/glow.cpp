/*
 * Lays glow colours over texels that already hold the cells' own colours, so put_glows has to run
 * after cell_texels, with glow_of deciding cell by cell.
 */
#include "picture/glow.hpp"

#include <cstring>

namespace {

bool any_glows(const Catalogue& catalogue) {
    for (std::size_t m = 0; m < catalogue.count; ++m) {
        if (catalogue.traits.data[m].glows) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<sf::Color> glow_of(const Particle& particle, const Catalogue& catalogue) {
    const MaterialTraits& traits = catalogue.traits_of(particle.material);
    // Both must hold: a set bit in a material that doesn't glow changes nothing.
    if (!traits.glows || (particle.state & spark_top_bit) == 0) {
        return std::nullopt;
    }
    return sf::Color(traits.glow_color.r, traits.glow_color.g, traits.glow_color.b, 255);
}

void put_glows(const Particle* cells, std::size_t count, const Catalogue& catalogue,
               std::uint32_t* texels) {
    if (!any_glows(catalogue)) {
        return;
    }
    for (std::size_t k = 0; k < count; ++k) {
        // Without a glow the texel keeps what it held.
        if (const std::optional<sf::Color> glow = glow_of(cells[k], catalogue)) {
            // Copying bytes keeps red first in memory on either byte order.
            const sf::Uint8 bytes[4] = {glow->r, glow->g, glow->b, glow->a};
            std::memcpy(&texels[k], bytes, sizeof texels[k]);
        }
    }
}
