#pragma once

#include "catalogue/catalogue.hpp"
#include "catalogue/material_records.hpp"

#include <optional>

// Makes a catalogue of records (see catalogue_reader.hpp): material k is the k-th material
// record, each name a record gives is looked up among all of them, and a reaction's `b` stands
// for the materials it names and every material that carries a tag it names. It refuses, with
// the place of the record or name at fault: a name that is not lower-case letters, digits and
// hyphens (at most 32), a name two records take, a name no material has, more materials than the
// catalogue has room for, more reactions than the step can number, traits that cannot share one
// particle's state byte, and phase changes that would turn a material round and round at one
// temperature.
struct CatalogueBuild {
    Catalogue catalogue;
    std::optional<CatalogueError> error;
};
CatalogueBuild build_catalogue(const CatalogueRecords& records);

// Adds `more` after what `records` holds, as a player's file adds to the built-in catalogue.
void append_records(CatalogueRecords& records, const CatalogueRecords& more);
