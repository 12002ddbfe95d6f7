#pragma once

#include "catalogue/catalogue.hpp"
#include "sand/particles.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Fills the program's tables of behaviors and materials once for a test suite, as start-up does
// before anything reads them.
class CatalogueTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        register_material_behaviors();
        register_materials();
    }
};

// A catalogue of the test's own, to hand to a world.
inline std::shared_ptr<const Catalogue> shared(Catalogue catalogue) {
    return std::make_shared<const Catalogue>(std::move(catalogue));
}

// The catalogue filled to its last number: the built-in materials, then copies of them under
// names of their own ("material-26" ...), each copy's phase changes and reactions leading to
// copies of the same round where there are any, and water boiling into a copy of steam, so that a
// material past the step's own codes can appear in any world. Densities are nudged apart, so that
// copies of one material still displace each other.
inline Catalogue full_catalogue() {
    Catalogue catalogue = *builtin_catalogue();
    const std::size_t builtin = catalogue.count;
    const auto copy_of = [&](MaterialID original, std::size_t round) {
        const std::size_t m = static_cast<std::size_t>(original) + round * builtin;
        return m < material_capacity ? static_cast<MaterialID>(m) : original;
    };
    for (std::size_t m = builtin; m < material_capacity; ++m) {
        const std::size_t round = m / builtin;
        const MaterialID original = static_cast<MaterialID>(m % builtin);
        const MaterialID id = static_cast<MaterialID>(m);
        Material material = catalogue.materials[original];
        material.identifier = "material " + std::to_string(m);
        if (material.density > 0.0f) {
            material.density += 0.0001f * static_cast<float>(m);
        }
        material.state_change_high_new = material.state_change_high_new == original
                                             ? id
                                             : copy_of(material.state_change_high_new, round);
        material.state_change_low_new = material.state_change_low_new == original
                                            ? id
                                            : copy_of(material.state_change_low_new, round);
        catalogue.materials[id] = material;
        MaterialTraits traits = catalogue.traits[original];
        traits.name = "material-" + std::to_string(m);
        traits.burns_into = copy_of(traits.burns_into, round);
        traits.ages_into = copy_of(traits.ages_into, round);
        traits.sprouts_into = copy_of(traits.sprouts_into, round);
        catalogue.traits[id] = traits;
    }
    const std::vector<Reaction> builtin_reactions = catalogue.reactions;
    for (const Reaction& row : builtin_reactions) {
        for (std::size_t round = 1; round * builtin < material_capacity; ++round) {
            if (copy_of(row.a, round) == row.a) {
                continue;
            }
            Reaction copy = row;
            copy.a = copy_of(row.a, round);
            copy.a_becomes = copy_of(row.a_becomes, round);
            copy.b_becomes = copy_of(row.b_becomes, round);
            catalogue.reactions.push_back(copy);
        }
    }
    catalogue.materials[MaterialID::Water].state_change_high_new =
        copy_of(MaterialID::Steam, material_capacity / builtin - 1);
    catalogue.count = material_capacity;
    return catalogue;
}
