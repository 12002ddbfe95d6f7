#include "catalogue/catalogue.hpp"

#include "catalogue/builtin_text.hpp"
#include "catalogue/catalogue_builder.hpp"
#include "catalogue/catalogue_reader.hpp"

#include <cstdio>
#include <cstdlib>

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

namespace {

Material material_of(const MaterialRow& row) {
    // A phase change the row leaves out holds 0 degrees and the material itself, which the step
    // ignores.
    const PhaseChange& high = row.above;
    const PhaseChange& low = row.below;
    return Material{row.behavior,
                    row.identifier,
                    row.density,
                    high.temp,
                    high.into.value_or(row.id),
                    low.temp,
                    low.into.value_or(row.id),
                    sf::Color(row.color.r, row.color.g, row.color.b, 255),
                    row.color_offset,
                    row.paint_temp,
                    row.natural};
}

MaterialTraits traits_of(const MaterialRow& row) {
    MaterialTraits traits;
    static_cast<MaterialConduct&>(traits) = row.conduct;
    traits.name = row.name;
    traits.description = row.description;
    traits.group = row.group;
    return traits;
}

MaterialSet materials_tagged(MaterialTags tags) {
    MaterialSet tagged;
    for (const MaterialRow& row : builtin_materials) {
        if (share_a_tag(row.tags, tags)) {
            tagged |= material_bit(row.id);
        }
    }
    return tagged;
}

}  // namespace

const char* Catalogue::name(MaterialID material) const {
    return traits.data[static_cast<std::size_t>(material)].name.c_str();
}

std::optional<MaterialID> Catalogue::find(const std::string& wanted) const {
    for (std::size_t k = 0; k < count; ++k) {
        if (wanted == traits.data[k].name) {
            return static_cast<MaterialID>(k);
        }
    }
    return std::nullopt;
}

const CatalogueRecords& builtin_records() {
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

Catalogue make_catalogue_of_rows() {
    Catalogue catalogue;
    catalogue.behaviors = builtin_behaviors();
    for (const MaterialRow& row : builtin_materials) {
        catalogue.materials[row.id] = material_of(row);
        catalogue.traits[row.id] = traits_of(row);
    }
    catalogue.count = builtin_materials.size();
    for (const ReactionRow& row : builtin_reactions) {
        catalogue.reactions.push_back(
            Reaction{row.a, row.b.materials | materials_tagged(row.b.tags), row.a_becomes,
                     row.b_becomes, row.chance, row.min_temp, row.max_temp, row.only_under});
    }
    return catalogue;
}

const std::shared_ptr<const Catalogue>& builtin_catalogue() {
    static const std::shared_ptr<const Catalogue> builtin =
        std::make_shared<const Catalogue>(make_builtin_catalogue());
    return builtin;
}

void register_material_behaviors() {
    behaviors = builtin_catalogue()->behaviors;
}

void register_materials() {
    materials = builtin_catalogue()->materials;
}
