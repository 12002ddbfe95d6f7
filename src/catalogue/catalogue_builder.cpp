/*
 * Turns the records of material files into one Catalogue, or into the first error met.
 * build_catalogue runs a Builder over the records in a fixed order: the materials are counted,
 * named and filled in, then the reactions are added, and last the phase changes are followed for
 * loops. All names are stored before any is looked up, because a record may name a material that
 * stands after it. A step that finds a fault throws a Refusal, which skips the steps left and ends
 * as the result's error.
 */
#include "catalogue/catalogue_builder.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace {

// The longest name a scene's material table holds.
constexpr std::size_t longest_name = 32;
// The step numbers a material's reactions in one byte.
constexpr std::size_t reaction_room = 256;

// Thrown by refuse() and caught in build_catalogue, so a lookup several calls deep can end the
// build without each helper handing back a status.
struct Refusal {
    CatalogueError error;
};

// Since it never returns, a caller such as material_named can use the value it has just tested
// without an else branch.
[[noreturn]] void refuse(const FilePlace& place, std::string what) {
    throw Refusal{CatalogueError{place, std::move(what)}};
}

// Only 'a' to 'z' and the hyphen pass, so "iron-ore" is good while "Iron" and "iron ore" are not.
// The length is counted in bytes.
bool good_name(const std::string& name) {
    return !name.empty() && name.size() <= longest_name &&
           std::all_of(name.begin(), name.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || c == '-'; });
}

// Good for a single build: build() moves the catalogue out at its end. The records are held by
// reference and must outlive the Builder.
class Builder {
public:
    explicit Builder(const CatalogueRecords& records) : records(records) {}

    Catalogue build() {
        // Tested before anything is written, since a material's index is also its place in the
        // catalogue's arrays. The record at index material_capacity is the first one too many:
        // were there room for 64, index 64 would be material 65.
        if (records.materials.size() > material_capacity) {
            refuse(records.materials[material_capacity].place,
                   "the catalogue has room for " + std::to_string(material_capacity) +
                       " materials, and this is material " + std::to_string(material_capacity + 1));
        }
        catalogue.behaviors = builtin_behaviors();
        // Set before the naming pass, because find() searches this many entries. Left at zero,
        // neither a taken name nor a wanted one would be found.
        catalogue.count = records.materials.size();
        for (std::size_t m = 0; m < records.materials.size(); ++m) {
            name_material(m);
        }
        // A second pass, because a record may point forward: material 0 can turn into material 5
        // only once 5 has its name.
        for (std::size_t m = 0; m < records.materials.size(); ++m) {
            add_material(m);
        }
        // Exactly 256 reactions pass, numbered 0 to 255. The 257th, at index 256, is the one whose
        // place is reported.
        if (records.reactions.size() > reaction_room) {
            refuse(records.reactions[reaction_room].place,
                   "the catalogue has room for " + std::to_string(reaction_room) + " reactions");
        }
        for (const ReactionRecord& record : records.reactions) {
            add_reaction(record);
        }
        // Has to follow the filling pass, as it reads the finished thresholds and targets.
        refuse_phase_loops();
        // A member is copied by a plain return, so the move is spelled out. Afterwards this
        // Builder has no usable catalogue left.
        return std::move(catalogue);
    }

private:
    const CatalogueRecords& records;
    Catalogue catalogue;

    void name_material(std::size_t m) {
        const MaterialRecord& record = records.materials[m];
        if (!good_name(record.name)) {
            // The 32 in this text is written by hand and has to change together with longest_name.
            refuse(record.place,
                   "the name '" + record.name + "' is not 1 to 32 lower-case letters and hyphens");
        }
        // Asked before this material's own name is stored; afterwards the search would find the
        // material itself and call every name taken.
        if (catalogue.find(record.name)) {
            refuse(record.place, "the name '" + record.name + "' is taken");
        }
        // find() looks among the first `count`: named one by one, each is found by the next.
        catalogue.traits.data[m].name = record.name;
    }

    // Refuses at the place where the name was written, not at the start of the record. It gives
    // right answers only after all materials are named.
    MaterialID material_named(const NameAt& name) const {
        const std::optional<MaterialID> found = catalogue.find(name.name);
        if (!found) {
            refuse(name.place, "no material is named '" + name.name + "'");
        }
        return *found;
    }
    // A name left out is no fault and gives `otherwise`, but one that is given must exist.
    MaterialID material_or(const std::optional<NameAt>& name, MaterialID otherwise) const {
        return name ? material_named(*name) : otherwise;
    }
    // A name listed twice sets the same bit again, so duplicates change nothing.
    MaterialSet set_of(const std::vector<NameAt>& names) const {
        MaterialSet set;
        for (const NameAt& name : names) {
            set |= material_bit(material_named(name));
        }
        return set;
    }
    // The materials carrying `tag`.
    MaterialSet tagged(const std::string& tag) const {
        // The tags are searched in the records because add_material copies none of them to the
        // catalogue. A tag nobody carries gives an empty set, which add_reaction refuses.
        MaterialSet set;
        for (std::size_t m = 0; m < records.materials.size(); ++m) {
            const std::vector<std::string>& tags = records.materials[m].tags;
            if (std::find(tags.begin(), tags.end(), tag) != tags.end()) {
                set |= material_bit(static_cast<MaterialID>(m));
            }
        }
        return set;
    }

    // What the particle's state byte keeps, from what the material does: one use at most.
    static StateUse state_use_of(const MaterialRecord& record) {
        // Each conduct that needs the byte adds a use, with the key an error should name. With
        // burns = true and lifetime = 40 the list holds two, and the refusal says that 'burns' and
        // 'lifetime' would both keep the particle's state.
        const MaterialConduct& conduct = record.conduct;
        std::vector<std::pair<StateUse, const char*>> uses;
        if (conduct.burns) {
            uses.emplace_back(StateUse::Burning, "burns");
        }
        if (conduct.lifetime != 0) {
            uses.emplace_back(StateUse::Life, "lifetime");
        }
        if (conduct.clones) {
            uses.emplace_back(StateUse::Cloned, "clones");
        }
        // These two share one use, so a material may have both; a clash with something else is
        // then reported under 'conductor'.
        if (conduct.conductor || conduct.sparks_every != 0) {
            uses.emplace_back(StateUse::Spark, conduct.conductor ? "conductor" : "sparks_every");
        }
        // The reader bounds each of the two on its own, so their sum can still be too large and is
        // tested here.
        if (conduct.spark_steps + conduct.rest_steps > largest_spark_cycle) {
            refuse(record.place, "'spark_steps' and 'rest_steps' come to more than " +
                                     std::to_string(largest_spark_cycle));
        }
        if ((conduct.switches || conduct.glows) && !conduct.conductor) {
            refuse(record.place, "a switch or a lamp is a conductor: it needs 'conductor = true'");
        }
        if (uses.size() > 1) {
            refuse(record.place, std::string("'") + uses[0].second + "' and '" + uses[1].second +
                                     "' would both keep the particle's state");
        }
        // Sap adds no use to the list. Instead such a material must burn, and its burn steps and
        // its sap for one drink must each stay within a limit.
        if (keeps_sap(conduct) && (!conduct.burns || conduct.burn_steps > burn_state_mask ||
                                   conduct.sap_per_drink > largest_sap)) {
            refuse(record.place, "a material that grows burns, for at most " +
                                     std::to_string(burn_state_mask) +
                                     " steps, and takes at most " + std::to_string(largest_sap) +
                                     " units of sap a drink");
        }
        return uses.empty() ? StateUse::None : uses[0].first;
    }

    // Fills entry m of both `materials` and `traits`. The ID is the record's index, so the order
    // of the records decides every MaterialID.
    void add_material(std::size_t m) {
        const MaterialRecord& record = records.materials[m];
        const MaterialID id = static_cast<MaterialID>(m);
        Material& material = catalogue.materials.data[m];
        material.behavior = record.moves;
        material.identifier = record.overlay;
        material.density = record.density;
        // A phase change the record leaves out holds 0 degrees and the material itself, which
        // the step ignores.
        material.state_change_high_temp = record.above ? record.above->temp : 0.0f;
        material.state_change_high_new = record.above ? material_named(record.above->into) : id;
        material.state_change_low_temp = record.below ? record.below->temp : 0.0f;
        material.state_change_low_new = record.below ? material_named(record.below->into) : id;
        material.base_color = sf::Color(record.color.r, record.color.g, record.color.b, 255);
        material.color_offset = record.color_spread;
        material.paint_temp = record.paint_temp;
        material.natural = record.natural;
        // This and the next line must follow the copy of record.natural, which would overwrite
        // them. The record keeps both targets as names, and they become IDs here.
        material.natural.burnt_otherwise = material_or(record.burnt_otherwise, MaterialID::Air);
        material.natural.shatters_into = material_or(record.shatters_into, MaterialID::Air);

        MaterialTraits& traits = catalogue.traits.data[m];
        // Assigns only the MaterialConduct part of the traits. The targets and sets below are
        // looked up one by one, as the record holds them by name.
        static_cast<MaterialConduct&>(traits) = record.conduct;
        traits.state_use = state_use_of(record);
        traits.burns_into = material_or(record.burns_into, MaterialID::Air);
        traits.gives_off = material_or(record.gives_off, MaterialID::Air);
        traits.ages_into = material_or(record.ages_into, MaterialID::Air);
        traits.sprouts_into = material_or(record.sprouts_into, MaterialID::Air);
        traits.drunk_into = material_or(record.drunk_into, MaterialID::Air);
        traits.soil = set_of(record.soil);
        traits.water = set_of(record.water);
        traits.drinks = set_of(record.drinks);
        traits.drowned_by = set_of(record.drowned_by);
        traits.name = record.name;
        traits.description = record.description;
        traits.group = record.group;
    }

    void add_reaction(const ReactionRecord& record) {
        Reaction reaction;
        reaction.a = material_named(record.a);
        for (const NameAt& b : record.b) {
            // A material's name wins over a tag: where a word is both, the material alone is meant
            // and the carriers of the tag are left out.
            const std::optional<MaterialID> material = catalogue.find(b.name);
            const MaterialSet set = material ? material_bit(*material) : tagged(b.name);
            if (set.empty()) {
                refuse(b.place, "no material is named or tagged '" + b.name + "'");
            }
            // The sets are joined, so a material that is named and also carries a listed tag
            // counts once.
            reaction.b |= set;
        }
        reaction.a_becomes = material_named(record.a_becomes);
        reaction.b_becomes = material_named(record.b_becomes);
        reaction.chance = record.chance;
        reaction.min_temp = record.min_temp;
        reaction.max_temp = record.max_temp;
        reaction.only_under = record.only_under;
        catalogue.reactions.push_back(reaction);
    }

    // What a particle of material m at `temp` becomes, with the thresholds of one rule set.
    MaterialID changed(std::size_t m, float temp, bool natural) const {
        const Material& material = catalogue.materials.data[m];
        // The natural rules can move a threshold but not its target, and without a temperature of
        // their own they use the common one.
        const float above =
            natural ? material.natural.above_temp.value_or(material.state_change_high_temp)
                    : material.state_change_high_temp;
        const float below =
            natural ? material.natural.below_temp.value_or(material.state_change_low_temp)
                    : material.state_change_low_temp;
        const MaterialID id = static_cast<MaterialID>(m);
        // Both tests are strict, so a particle exactly at a threshold stays as it is. This one
        // goes first and wins where both hold: with above = 10 and below = 50, a particle at 30
        // degrees takes the upper change.
        if (temp > above && material.state_change_high_new != id) {
            return material.state_change_high_new;
        }
        if (temp < below && material.state_change_low_new != id) {
            return material.state_change_low_new;
        }
        return id;
    }

    // A material that its phase changes lead back to at one temperature would change every step
    // for ever: at each threshold and between each two, each material's changes are followed
    // until they stop or come round.
    void refuse_phase_loops() const {
        // One list takes the thresholds of all materials under both rule sets. A threshold that is
        // absent adds a 0, which costs an extra probe and changes no result.
        std::vector<float> temps;
        for (std::size_t m = 0; m < catalogue.count; ++m) {
            const Material& material = catalogue.materials.data[m];
            temps.push_back(material.state_change_high_temp);
            temps.push_back(material.state_change_low_temp);
            temps.push_back(material.natural.above_temp.value_or(0.0f));
            temps.push_back(material.natural.below_temp.value_or(0.0f));
        }
        std::sort(temps.begin(), temps.end());
        // No outcome changes between neighbouring thresholds, so one probe speaks for each gap and
        // one for each open end. Suppose ice melts above 0 and water freezes below 10: at 0 and at
        // 10 the chains stop, and only the probe at 5 sends ice to water and back.
        std::vector<float> probes = {temps.front() - 1.0f, temps.back() + 1.0f};
        for (std::size_t k = 0; k < temps.size(); ++k) {
            probes.push_back(temps[k]);
            if (k + 1 < temps.size()) {
                probes.push_back(temps[k] + (temps[k + 1] - temps[k]) / 2.0f);
            }
        }
        for (const bool natural : {false, true}) {
            for (const float temp : probes) {
                for (std::size_t m = 0; m < catalogue.count; ++m) {
                    refuse_loop_from(m, temp, natural);
                }
            }
        }
    }
    void refuse_loop_from(std::size_t start, float temp, bool natural) const {
        std::size_t at = start;
        // A chain that returns to its start does so within `count` changes, which bounds the walk.
        // A loop that does not hold `start` lets the walk run out: with a to b, b to c and c to b,
        // the walk from a ends without refusal and the one from b reports the loop.
        for (std::size_t k = 0; k < catalogue.count; ++k) {
            const std::size_t next = static_cast<std::size_t>(changed(at, temp, natural));
            if (next == at) {
                return;
            }
            if (next == start) {
                // The cast drops the fraction, so a loop found at 12.5 is reported at 12 degrees.
                refuse(records.materials[start].place,
                       "the phase changes of '" + records.materials[start].name +
                           "' lead back to it at " + std::to_string(static_cast<int>(temp)) +
                           " degrees" + (natural ? " under the natural rules" : ""));
            }
            at = next;
        }
    }
};

}  // namespace

// Callers test `error` first: when it is set, the catalogue is an empty one, not one filled
// halfway.
CatalogueBuild build_catalogue(const CatalogueRecords& records) {
    CatalogueBuild build;
    try {
        build.catalogue = Builder(records).build();
    } catch (const Refusal& refusal) {
        build.error = refusal.error;
        build.catalogue = Catalogue{};
    }
    return build;
}

// Records already there keep their index, and with it their MaterialID. `more` must be another
// object than `records`, since insert() may not take its range from the vector it grows.
void append_records(CatalogueRecords& records, const CatalogueRecords& more) {
    records.materials.insert(records.materials.end(), more.materials.begin(), more.materials.end());
    records.reactions.insert(records.reactions.end(), more.reactions.begin(), more.reactions.end());
}
