#pragma once

#include "rules/rules.hpp"
#include "sand/particles.hpp"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

// The catalogue as its files write it (docs/materials.md): a record for each material and each
// reaction, naming the materials they lead to, in the order of the files. The catalogue's
// builder (catalogue/catalogue_builder.hpp) turns the names into numbers.

// Where a value was written: the file's name, and its line and column from 1.
struct FilePlace {
    std::string file;
    std::size_t line = 0;
    std::size_t column = 0;
};

// A material named by a record, with where the name stands.
struct NameAt {
    std::string name;
    FilePlace place;
};

// A phase change as written: past `temp` the material becomes `into`. A record that gives only
// one of the two leaves the other not a number or empty.
struct PhaseRecord {
    float temp = std::numeric_limits<float>::quiet_NaN();
    NameAt into;
};

// One material. Its conduct holds every column that is a number or a flag; the columns that name
// materials are kept by name beside it, as are its phase changes.
struct MaterialRecord {
    FilePlace place;
    std::string name;
    // What the overlay shows; its name where the record leaves it out.
    std::string overlay;
    BehaviorID moves = BehaviorID::Solid;
    float density = 0.0f;
    MaterialGroup group = MaterialGroup::Solids;
    std::optional<PhaseRecord> above;
    std::optional<PhaseRecord> below;
    RowColor color;
    std::int32_t color_spread = 0;
    float paint_temp = 20.0f;
    std::vector<std::string> tags;
    MaterialConduct conduct;
    std::optional<NameAt> burns_into;
    std::optional<NameAt> gives_off;
    std::optional<NameAt> ages_into;
    std::optional<NameAt> sprouts_into;
    std::optional<NameAt> drunk_into;
    std::vector<NameAt> soil;
    std::vector<NameAt> water;
    std::vector<NameAt> drinks;
    std::vector<NameAt> drowned_by;
    NaturalConduct natural;
    // What burns out of it under the natural rules leaves, where not its residue.
    std::optional<NameAt> burnt_otherwise;
    std::optional<NameAt> shatters_into;
    std::string description;
};

// One reaction: `b` lists material names and tags, each standing for every material that
// carries it.
struct ReactionRecord {
    FilePlace place;
    NameAt a;
    std::vector<NameAt> b;
    NameAt a_becomes;
    NameAt b_becomes;
    float chance = 0.0f;
    float min_temp = -std::numeric_limits<float>::infinity();
    float max_temp = std::numeric_limits<float>::infinity();
    std::optional<Rules> only_under;
};

// What one or more files hold, in their order.
struct CatalogueRecords {
    std::vector<MaterialRecord> materials;
    std::vector<ReactionRecord> reactions;
};

// Why a file was refused: where, and what is wrong there.
struct CatalogueError {
    FilePlace place;
    std::string what;

    // "FILE:LINE:COLUMN: WHAT", or without the line and column where there are none.
    std::string message() const;
};
