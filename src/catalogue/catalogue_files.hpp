#pragma once

#include "catalogue/catalogue.hpp"
#include "catalogue/catalogue_builder.hpp"
#include "catalogue/material_records.hpp"

#include <memory>
#include <string>
#include <vector>

// The catalogue a run steps under: the built-in materials, and for the player's program or a run
// given material files, the further materials the program carries (data/more-materials.toml)
// and the player's files after them, each file's materials and reactions added after those before
// it. A file that cannot be read or is refused (see catalogue_reader.hpp, catalogue_builder.hpp)
// adds nothing, and the files after it are added to what there was.
struct CatalogueLoad {
    std::shared_ptr<const Catalogue> catalogue;
    // "FILE:LINE:COLUMN: what is wrong", one for each file refused, in their order.
    std::vector<std::string> refusals;
};

// The built-in records followed by those of the further materials the program carries.
const CatalogueRecords& carried_records();
// The catalogue of carried_records(), made once.
const std::shared_ptr<const Catalogue>& carried_catalogue();

// The carried catalogue with each of `files` added in turn.
CatalogueLoad load_material_files(const std::vector<std::string>& files);
// The records of a catalogue file's text added after `base`, as a catalogue, or why not.
CatalogueBuild add_material_text(const CatalogueRecords& base, const std::string& text,
                                 const std::string& file_name, CatalogueRecords& added);

// The player's material files in `folder`: every *.toml in it, in the order of their names; none
// when the folder does not exist.
std::vector<std::string> material_files_in(const std::string& folder);
