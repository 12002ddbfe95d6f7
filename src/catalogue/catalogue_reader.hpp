#pragma once

#include "catalogue/material_records.hpp"

#include <optional>
#include <string>
#include <string_view>

// Reads a catalogue file's text (TOML, docs/materials.md) into its records, or says where and
// why it cannot: a file that is not TOML, a key no record has, a value of the wrong kind or out
// of its range, a record without a field it must have. Names are not looked up here (see
// catalogue_builder.hpp): a record may name a material that a later record or file makes.
struct RecordsRead {
    CatalogueRecords records;
    std::optional<CatalogueError> error;
};
RecordsRead read_catalogue_text(std::string_view text, const std::string& file_name);
