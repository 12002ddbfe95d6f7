#include "sand/particles.hpp"

#include "random/distributions.hpp"

#include <algorithm>
#include <limits>

sf::Color random_color(MaterialID material) {
    return material_color(materials[material], gen);
}

sf::Color material_color(const Material& entry, Mt19937& engine) {
    const auto vary = [&](sf::Uint8 channel) {
        const int offset = uniform_int(engine, -entry.color_offset, entry.color_offset);
        return static_cast<sf::Uint8>(std::clamp(channel + offset, 0, 255));
    };
    // Separate statements keep the draws in the order red, green, blue.
    const sf::Uint8 r = vary(entry.base_color.r);
    const sf::Uint8 g = vary(entry.base_color.g);
    const sf::Uint8 b = vary(entry.base_color.b);
    return sf::Color(r, g, b, entry.base_color.a);
}

const char* material_name(MaterialID material) {
    return material_traits[material].name.c_str();
}

std::optional<MaterialID> material_from_name(const std::string& name) {
    for (std::size_t k = 0; k < registered_materials; ++k) {
        if (name == material_traits.data[k].name) {
            return static_cast<MaterialID>(k);
        }
    }
    return std::nullopt;
}

namespace {

// What a cloner takes: anything but air, a cloner or a drain.
bool takes_clone(MaterialID material) {
    const MaterialTraits& traits = material_traits[material];
    return material != MaterialID::Air && !traits.clones && !traits.drains;
}

}  // namespace

bool state_possible(MaterialID material, std::uint8_t state) {
    const MaterialTraits& traits = material_traits[material];
    switch (traits.state_use) {
        case StateUse::None:
            return state == 0;
        case StateUse::Burning:
            // What grows holds sap only while it does not burn.
            return burn_steps_left(traits, state) <= traits.burn_steps &&
                   sap_of(traits, state) <= traits.sap_per_drink &&
                   (burn_steps_left(traits, state) == 0 || sap_of(traits, state) == 0);
        case StateUse::Life:
            return state >= 1 && state <= traits.lifetime;
        case StateUse::Cloned:
            // Nothing yet, or a material a cloner takes.
            return state == 0 || (static_cast<std::size_t>(state - 1) < registered_materials &&
                                  takes_clone(static_cast<MaterialID>(state - 1)));
    }
    return false;
}
