/*
 * Puts together the catalogue of a run, starting from the built-in records and adding material
 * text one file at a time. Each addition goes through add_material_text, which rebuilds the
 * catalogue from all records so far, so a file is accepted whole or leaves no trace. The carried
 * records and catalogue are made at first use and shared afterwards.
 */
#include "catalogue/catalogue_files.hpp"

#include "catalogue/builtin_text.hpp"
#include "catalogue/catalogue_builder.hpp"
#include "catalogue/catalogue_reader.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

namespace {

constexpr const char* carried_file_name = "more-materials.toml (built in)";

// Reached only for the carried materials; a player's file that fails is listed in `refusals`
// instead.
[[noreturn]] void broken_build(const CatalogueError& error) {
    std::fprintf(stderr, "siltbox: %s\n", error.message().c_str());
    std::abort();
}

}  // namespace

const CatalogueRecords& carried_records() {
    static const CatalogueRecords records = [] {
        CatalogueRecords all = builtin_records();
        CatalogueRecords added;
        const CatalogueBuild build =
            add_material_text(all, carried_materials_text, carried_file_name, added);
        if (build.error) {
            broken_build(*build.error);
        }
        append_records(all, added);
        return all;
    }();
    return records;
}

const std::shared_ptr<const Catalogue>& carried_catalogue() {
    static const std::shared_ptr<const Catalogue> carried = [] {
        CatalogueBuild build = build_catalogue(carried_records());
        if (build.error) {
            broken_build(*build.error);
        }
        return std::make_shared<const Catalogue>(std::move(build.catalogue));
    }();
    return carried;
}

// `added` is written only on success and holds the new records without `base`, so the caller
// appends them itself.
CatalogueBuild add_material_text(const CatalogueRecords& base, const std::string& text,
                                 const std::string& file_name, CatalogueRecords& added) {
    RecordsRead read = read_catalogue_text(text, file_name);
    if (read.error) {
        return CatalogueBuild{Catalogue{}, read.error};
    }
    CatalogueRecords all = base;
    append_records(all, read.records);
    CatalogueBuild build = build_catalogue(all);
    if (!build.error) {
        added = std::move(read.records);
    }
    return build;
}

CatalogueLoad load_material_files(const std::vector<std::string>& files) {
    // With no files, or with each one refused, the result is the shared carried catalogue itself.
    CatalogueLoad load{carried_catalogue(), {}};
    CatalogueRecords records = carried_records();
    for (const std::string& file : files) {
        std::ifstream in(file, std::ios::binary);
        if (!in.is_open()) {
            load.refusals.push_back(file + ": cannot be opened");
            continue;
        }
        std::stringstream text;
        text << in.rdbuf();
        if (in.bad()) {
            load.refusals.push_back(file + ": cannot be read");
            continue;
        }
        CatalogueRecords added;
        CatalogueBuild build = add_material_text(records, text.str(), file, added);
        if (build.error) {
            load.refusals.push_back(build.error->message());
            continue;
        }
        // The records and the catalogue move on together. If the second of three files is refused,
        // the third is built on the carried records and the first.
        append_records(records, added);
        load.catalogue = std::make_shared<const Catalogue>(std::move(build.catalogue));
    }
    return load;
}

std::vector<std::string> material_files_in(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code error;
    // A folder that cannot be opened sets `error`, and the loop does not run.
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::filesystem::path& path = entry->path();
        // increment() sets `error` anew, so a failed check skips this entry alone.
        if (path.extension() == ".toml" && entry->is_regular_file(error)) {
            files.push_back(path.string());
        }
    }
    // Directory order is unspecified. Names compare as text, so "10.toml" loads before "2.toml".
    std::sort(files.begin(), files.end());
    return files;
}
