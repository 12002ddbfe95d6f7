#include "catalogue/particle_states.hpp"

#include <cstddef>

std::uint8_t initial_state(const Catalogue& catalogue, MaterialID material) {
    const MaterialTraits& traits = catalogue.traits_of(material);
    return traits.state_use == StateUse::Life ? traits.lifetime : std::uint8_t{0};
}

bool clonable(const Catalogue& catalogue, MaterialID material) {
    const MaterialTraits& traits = catalogue.traits_of(material);
    return static_cast<std::size_t>(material) < catalogue.count && material != MaterialID::Air &&
           !traits.clones && !traits.drains;
}

bool state_possible(const Catalogue& catalogue, MaterialID material, std::uint8_t state) {
    const MaterialTraits& traits = catalogue.traits_of(material);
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
            return state == 0 || clonable(catalogue, static_cast<MaterialID>(state - 1));
        case StateUse::Spark:
            // Any stamp (see spark_stamp_bits), with the top bit set or not.
            return true;
    }
    return false;
}
