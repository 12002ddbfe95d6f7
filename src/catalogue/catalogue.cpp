/*
 * Provides the built-in catalogue and the lookups by material. The text carried in the program is
 * read into records once, the records are built into a catalogue, and one shared instance of it
 * serves all callers. An error at either stage prints its message and aborts, since there is
 * nothing to fall back on.
 */
#include "catalogue/catalogue.hpp"

#include "catalogue/builtin_text.hpp"
#include "catalogue/catalogue_builder.hpp"
#include "catalogue/catalogue_reader.hpp"

#include <cstdio>
#include <cstdlib>

// Solid has a number only for staying; powder's other numbers all point down, gas's up or
// sideways, and liquid's down or sideways.
Table<Behavior, BehaviorID> builtin_behaviors() {
    Table<Behavior, BehaviorID> table;
    //                                      up-left, up, up-right, left, stay, right,
    //                                      down-left, down, down-right
    table[BehaviorID::Solid] = Behavior{"solid", {0, 0, 0, 0, 10, 0, 0, 0, 0}};
    table[BehaviorID::Powder] = Behavior{"powder", {0, 0, 0, 0, 5, 0, 10, 20, 10}};
    table[BehaviorID::Gas] = Behavior{"gas", {20, 30, 20, 10, 5, 10, 0, 0, 0}};
    table[BehaviorID::Liquid] = Behavior{"liquid", {0, 0, 0, 10, 5, 10, 20, 30, 20}};
    return table;
}

const char* Catalogue::name(MaterialID material) const {
    return traits.data[static_cast<std::size_t>(material)].name.c_str();
}

std::optional<MaterialID> Catalogue::find(const std::string& wanted) const {
    // Stops at count, as table slots beyond it hold no material. Case matters.
    for (std::size_t k = 0; k < count; ++k) {
        if (wanted == traits.data[k].name) {
            return static_cast<MaterialID>(k);
        }
    }
    return std::nullopt;
}

const CatalogueRecords& builtin_records() {
    // A function's static is initialised once, on the first call, so the text is parsed a single
    // time.
    static const CatalogueRecords records = [] {
        RecordsRead read = read_catalogue_text(builtin_materials_text, builtin_file_name);
        if (read.error) {
            std::fprintf(stderr, "siltbox: %s\n", read.error->message().c_str());
            std::abort();
        }
        return std::move(read.records);
    }();
    return records;
}

Catalogue make_builtin_catalogue() {
    CatalogueBuild build = build_catalogue(builtin_records());
    if (build.error) {
        std::fprintf(stderr, "siltbox: %s\n", build.error->message().c_str());
        std::abort();
    }
    return std::move(build.catalogue);
}

const std::shared_ptr<const Catalogue>& builtin_catalogue() {
    // Later calls return the same pointer, so its holders share one catalogue.
    static const std::shared_ptr<const Catalogue> builtin =
        std::make_shared<const Catalogue>(make_builtin_catalogue());
    return builtin;
}

void register_material_behaviors() {
    // Copies the table, so later changes to the global leave the shared catalogue as it was.
    behaviors = builtin_catalogue()->behaviors;
}

void register_materials() {
    materials = builtin_catalogue()->materials;
}
