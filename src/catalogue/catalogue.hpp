#pragma once

#include "catalogue/material_records.hpp"
#include "sand/particles.hpp"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What every material is and does, as one value: the behaviors, the materials numbered 0 to
// count - 1 with their traits, and the reactions in the order the step tries them. A world steps
// under the catalogue it was made with; nothing changes a catalogue once a world holds it, so a
// test or a caller that wants other materials makes a catalogue of its own.
struct Catalogue {
    std::size_t count = 0;
    Table<Behavior, BehaviorID> behaviors;
    Table<Material, MaterialID> materials;
    Table<MaterialTraits, MaterialID> traits;
    std::vector<Reaction> reactions;

    // A material's entry and its traits.
    const Material& material(MaterialID material) const {
        return materials.data[static_cast<std::size_t>(material)];
    }
    const MaterialTraits& traits_of(MaterialID material) const {
        return traits.data[static_cast<std::size_t>(material)];
    }
    // A material's name on the command line and in scene files.
    const char* name(MaterialID material) const;
    // The material of a name, or nothing for a name no material has.
    std::optional<MaterialID> find(const std::string& name) const;
};

// How the built-in materials move: the same for every catalogue.
Table<Behavior, BehaviorID> builtin_behaviors();

// The built-in catalogue file, data/materials.toml, which the program carries inside it: its name
// in messages, and its records.
constexpr const char* builtin_file_name = "materials.toml (built in)";
const CatalogueRecords& builtin_records();
// The built-in catalogue, made from the built-in file's records.
Catalogue make_builtin_catalogue();
// The one built-in catalogue that every world holds unless it is given another: made once, never
// changed.
const std::shared_ptr<const Catalogue>& builtin_catalogue();
