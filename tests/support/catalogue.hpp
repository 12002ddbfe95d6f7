#pragma once

#include "sand/particles.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vector>

// Fills the catalogue once for a test suite, as start-up does before anything reads it.
class CatalogueTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        register_material_behaviors();
        register_materials();
    }
};

// Keeps a test's changes to the catalogue inside the test: holds a copy of the four tables it
// may change and puts them back, with everything the step derives from them, on every way out of
// the scope, a failed ASSERT's early return included. Later tests of the program then meet the
// catalogue start-up wrote, whatever this one did to it.
class CatalogueRestorer {
public:
    CatalogueRestorer()
        : saved_behaviors(behaviors),
          saved_materials(materials),
          saved_traits(material_traits),
          saved_reactions(reactions),
          saved_count(registered_materials) {}
    ~CatalogueRestorer() {
        behaviors = saved_behaviors;
        materials = saved_materials;
        material_traits = saved_traits;
        reactions = saved_reactions;
        registered_materials = saved_count;
        derive_step_tables();
    }
    CatalogueRestorer(const CatalogueRestorer&) = delete;
    CatalogueRestorer& operator=(const CatalogueRestorer&) = delete;

private:
    const Table<Behavior, BehaviorID> saved_behaviors;
    const Table<Material, MaterialID> saved_materials;
    const Table<MaterialTraits, MaterialID> saved_traits;
    const std::vector<Reaction> saved_reactions;
    const std::size_t saved_count;
};

// Fills the catalogue to its last number, for as long as it lives: the built-in materials, then
// copies of them under names of their own ("material-26" ...), each copy's phase changes and
// reactions leading to copies of the same round where there are any, and water boiling into a
// copy of steam, so that a material past the step's own codes can appear in any world. Densities
// are nudged apart, so that copies of one material still displace each other.
class FullCatalogue {
public:
    FullCatalogue() {
        register_material_behaviors();
        register_materials();
        const std::size_t builtin = static_cast<std::size_t>(MaterialID::COUNT);
        const auto copy_of = [&](MaterialID original, std::size_t round) {
            const std::size_t m = static_cast<std::size_t>(original) + round * builtin;
            return m < material_capacity ? static_cast<MaterialID>(m) : original;
        };
        const std::vector<Reaction> builtin_reactions = reactions;
        for (std::size_t m = builtin; m < material_capacity; ++m) {
            const std::size_t round = m / builtin;
            const MaterialID original = static_cast<MaterialID>(m % builtin);
            const MaterialID id = static_cast<MaterialID>(m);
            Material material = materials[original];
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
            materials[id] = material;
            MaterialTraits traits = material_traits[original];
            traits.name = "material-" + std::to_string(m);
            traits.burns_into = copy_of(traits.burns_into, round);
            traits.ages_into = copy_of(traits.ages_into, round);
            traits.sprouts_into = copy_of(traits.sprouts_into, round);
            material_traits[id] = traits;
        }
        for (const Reaction& row : builtin_reactions) {
            for (std::size_t round = 1; round * builtin < material_capacity; ++round) {
                if (copy_of(row.a, round) == row.a) {
                    continue;
                }
                Reaction copy = row;
                copy.a = copy_of(row.a, round);
                copy.a_becomes = copy_of(row.a_becomes, round);
                copy.b_becomes = copy_of(row.b_becomes, round);
                reactions.push_back(copy);
            }
        }
        materials[MaterialID::Water].state_change_high_new =
            copy_of(MaterialID::Steam, material_capacity / builtin - 1);
        registered_materials = material_capacity;
        derive_step_tables();
    }

private:
    CatalogueRestorer restore;
};
