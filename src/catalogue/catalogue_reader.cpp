/*
 * Reads the TOML text of a material file into material and reaction records, or reports the place
 * of the first fault. read_catalogue_text parses the text and sends each table to read_material or
 * read_reaction, which match its keys against the rows of a key table; the row's function calls a
 * Reader method that checks the value and stores the result in the record. Names of other
 * materials stay text with their place, for the builder to look up. A bad value, wherever it is
 * met, is thrown as a Fault and turned into a CatalogueError in read_catalogue_text.
 */
#include "catalogue/catalogue_reader.hpp"

#include <toml++/toml.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

// What is wrong with a value, thrown from deep in a record's reading to the file's.
struct Fault {
    // The region is copied out of the node, because the parsed tables are destroyed on the way to
    // the catch, and a pointer to the node would dangle there.
    toml::source_region at;
    std::string what;

    // Points at a value or a table. The constructor below points at the key itself, for a key that
    // should not be there.
    Fault(const toml::node* node, std::string what) : at(node->source()), what(std::move(what)) {}
    Fault(const toml::key& key, std::string what) : at(key.source()), what(std::move(what)) {}
};

// Holds nothing but the file's name, which goes into the places it makes. Each checking method
// returns a value that fits or throws a Fault at the node. Their messages begin with "wants"
// because read_keys puts the key in front.
class Reader {
public:
    explicit Reader(std::string file) : file(std::move(file)) {}

    FilePlace place_of(const toml::source_region& region) const {
        return FilePlace{file, region.begin.line, region.begin.column};
    }
    FilePlace place_of(const toml::node& node) const { return place_of(node.source()); }

    // Takes whole numbers too, so 100 and 100.0 read alike. Infinity passes, which lets a limit
    // such as max_temp stay open, but nan does not: every ordered comparison with it is false, so
    // a range test would miss it.
    float number(const toml::node& node) const {
        if (const auto* whole = node.as_integer()) {
            return static_cast<float>(whole->get());
        }
        if (const auto* real = node.as_floating_point()) {
            if (std::isnan(real->get())) {
                throw Fault{&node, "wants a number, not nan"};
            }
            return static_cast<float>(real->get());
        }
        throw Fault{&node, "wants a number"};
    }
    // Refuses inf and -inf, which TOML can write and number() lets through.
    float finite(const toml::node& node) const {
        const float value = number(node);
        if (!std::isfinite(value)) {
            throw Fault{&node, "wants a finite number"};
        }
        return value;
    }
    float at_least_zero(const toml::node& node) const {
        const float value = finite(node);
        if (value < 0.0f) {
            throw Fault{&node, "wants a number of 0 or more"};
        }
        return value;
    }
    // The two ends, 0 and 1, pass as well.
    float chance(const toml::node& node) const {
        const float value = finite(node);
        if (value < 0.0f || value > 1.0f) {
            throw Fault{&node, "wants a chance from 0 to 1"};
        }
        return value;
    }
    // The range is tested on the 64-bit value, before a caller narrows it, so 256 given for a byte
    // is refused and does not wrap to 0. A real number is refused even without a fraction, as 5.0
    // is.
    std::int64_t whole(const toml::node& node, std::int64_t low, std::int64_t high) const {
        const auto* value = node.as_integer();
        if (value == nullptr || value->get() < low || value->get() > high) {
            throw Fault{&node, "wants a whole number from " + std::to_string(low) + " to " +
                                   std::to_string(high)};
        }
        return value->get();
    }
    std::uint8_t byte(const toml::node& node) const {
        return static_cast<std::uint8_t>(whole(node, 0, 255));
    }
    bool flag(const toml::node& node) const {
        const auto* value = node.as_boolean();
        if (value == nullptr) {
            throw Fault{&node, "wants true or false"};
        }
        return value->get();
    }
    std::string text(const toml::node& node) const {
        const auto* value = node.as_string();
        if (value == nullptr) {
            throw Fault{&node, "wants a string in quotes"};
        }
        return value->get();
    }
    NameAt name(const toml::node& node) const { return NameAt{text(node), place_of(node)}; }
    // A name, or a list of them.
    std::vector<NameAt> names(const toml::node& node) const {
        // A lone "dirt" and the list ["dirt"] give the same result, and [] gives an empty list.
        // Every name keeps its own place, so the builder can point at the very one it does not
        // know.
        std::vector<NameAt> all;
        if (const auto* list = node.as_array()) {
            for (const toml::node& item : *list) {
                all.push_back(name(item));
            }
            return all;
        }
        all.push_back(name(node));
        return all;
    }
    // Goes through names(), so a single string will do for tags too; the places are dropped.
    std::vector<std::string> texts(const toml::node& node) const {
        std::vector<std::string> all;
        for (NameAt& item : names(node)) {
            all.push_back(std::move(item.name));
        }
        return all;
    }
    RowColor color(const toml::node& node) const {
        const auto* list = node.as_array();
        // The size has to be tested before the elements are used: get() gives a null pointer past
        // the end, and the return below dereferences all three.
        if (list == nullptr || list->size() != 3) {
            throw Fault{&node, "wants a colour [red, green, blue], each from 0 to 255"};
        }
        return RowColor{byte(*list->get(0)), byte(*list->get(1)), byte(*list->get(2))};
    }
    // One of `words`, as its place in the list.
    template <std::size_t N>
    std::size_t one_of(const toml::node& node, const char* const (&words)[N]) const {
        const std::string given = text(node);
        // Grows during the search and is used only when no word fits. For move_names it ends as
        // "solid", "powder", "liquid" or "gas", with commas between the words and " or " before
        // the last.
        std::string wanted;
        for (std::size_t k = 0; k < N; ++k) {
            if (given == words[k]) {
                return k;
            }
            wanted += std::string(k == 0 ? "" : k + 1 == N ? " or " : ", ") + '"' + words[k] + '"';
        }
        throw Fault{&node, "wants " + wanted + ", not \"" + given + "\""};
    }

    std::string file;
};

// The words of this list and the two below stand in the order of their enums, since one_of gives
// an index that is cast to the enum. Swapping two words would still compile and would store the
// wrong value.
constexpr const char* move_names[] = {"solid", "powder", "liquid", "gas"};
constexpr const char* group_names[] = {"solids", "powders", "liquids", "gases",
                                       "fire",   "life",    "tools",   "electricity"};
constexpr const char* rules_names[] = {"classic", "natural"};
// These compare the number of words with the number of enum values, so a value added without its
// word stops the build. They cannot see a wrong order.
static_assert(std::size(move_names) == static_cast<std::size_t>(BehaviorID::COUNT));
static_assert(std::size(group_names) == material_group_count);

// Every key a record may hold, and the field of the structs it is: the keys are the fields'
// names (docs/materials.md), but for the phase changes, the colour's spread and the overlay's
// text, and the columns that name materials, which the record keeps by name.
template <typename Record>
struct Key {
    const char* key;
    // A plain function pointer is enough, as the rows' lambdas capture nothing and get all they
    // need as arguments. A new key needs a new row and no change to read_keys.
    void (*read)(const Reader&, const toml::node&, Record&);
};

using MaterialKey = Key<MaterialRecord>;
using NaturalKey = Key<MaterialRecord>;
using ReactionKey = Key<ReactionRecord>;

// clang-format off
const MaterialKey material_keys[] = {
    {"name", [](const Reader& r, const toml::node& n, MaterialRecord& m) { m.name = r.text(n); }},
    {"overlay", [](const Reader& r, const toml::node& n, MaterialRecord& m) { m.overlay = r.text(n); }},
    {"group", [](const Reader& r, const toml::node& n, MaterialRecord& m) {
        m.group = static_cast<MaterialGroup>(r.one_of(n, group_names)); }},
    {"moves", [](const Reader& r, const toml::node& n, MaterialRecord& m) {
        m.moves = static_cast<BehaviorID>(r.one_of(n, move_names)); }},
    {"density", [](const Reader& r, const toml::node& n, MaterialRecord& m) { m.density = r.at_least_zero(n); }},
    {"color", [](const Reader& r, const toml::node& n, MaterialRecord& m) { m.color = r.color(n); }},
    {"color_spread", [](const Reader& r, const toml::node& n, MaterialRecord& m) {
        m.color_spread = static_cast<std::int32_t>(r.whole(n, 0, 255)); }},
    {"paint_temp", [](const Reader& r, const toml::node& n, MaterialRecord& m) { m.paint_temp = r.finite(n); }},
    {"above", [](const Reader& r, const toml::node& n, MaterialRecord& m) {
        // `above` and `becomes_above` fill one PhaseRecord and may come in either order. value_or
        // copies the half already read, or takes a fresh record, and emplace puts that copy back
        // before this field is set. Assigning a new PhaseRecord instead would lose the other half.
        m.above.emplace(m.above.value_or(PhaseRecord{})).temp = r.finite(n); }},
    {"becomes_above", [](const Reader& r, const toml::node& n, MaterialRecord& m) {
        m.above.emplace(m.above.value_or(PhaseRecord{})).into = r.name(n); }},
    {"below", [](const Reader& r, const toml::node& n, MaterialRecord& m) {
        // The same joining of two keys as for `above`, here for the lower threshold.
        m.below.emplace(m.below.value_or(PhaseRecord{})).temp = r.finite(n); }},
    {"becomes_below", [](const Reader& r, const toml::node& n, MaterialRecord& m) {
        m.below.emplace(m.below.value_or(PhaseRecord{})).into = r.name(n); }},
    {"tags", [](const Reader& r, const toml::node& n, MaterialRecord& m) { m.tags = r.texts(n); }},
    {"description", [](const Reader& r, const toml::node& n, MaterialRecord& m) { m.description = r.text(n); }},
    // What it does (MaterialConduct).
    {"burns", [](const Reader& r, const toml::node& n, MaterialRecord& m) { m.conduct.burns = r.flag(n); }},
    {"ignition_temp", [](const Reader& r, const toml::node& n, MaterialRecord& m) { m.conduct.ignition_temp = r.number(n); }},
    {"catch_chance", [](const Reader& r, const toml::node& n, MaterialRecord& m) { m.conduct.catch_chance = r.chance(n); }},
    {"burn_steps", [](const Reader& r, const toml::node& n, MaterialRecord& m) { m.conduct.burn_steps = r.byte(n); }},
    {"flame_temp", [](const Reader& r, const toml::node& n, MaterialRecord& m) { m.conduct.flame_temp = r.finite(n); }},
    {"burns_into", [](const Reader& r, const toml::node& n, MaterialRecord& m) { m.burns_into = r.name(n); }},
    {"gives_off", [](const Reader& r, const toml::node& n, MaterialRecord& m) { m.gives_off = r.name(n); }},
    {"give_off_chance", [](const Reader& r, const toml::node& n, MaterialRecord& m) { m.conduct.give_off_chance = r.chance(n); }},
    {"flame", [](const Reader& r, const toml::node& n, MaterialRecord& m) { m.conduct.flame = r.flag(n); }},
    {"lifetime", [](const Reader& r, const toml::node& n, MaterialRecord& m) { m.conduct.lifetime = r.byte(n); }},
    {"ages_into", [](const Reader& r, const toml::node& n, MaterialRecord& m) { m.ages_into = r.name(n); }},
    {"clones", [](const Reader& r, const toml::node& n, MaterialRecord& m) { m.conduct.clones = r.flag(n); }},
    {"clone_chance", [](const Reader& r, const toml::node& n, MaterialRecord& m) { m.conduct.clone_chance = r.chance(n); }},
    {"drains", [](const Reader& r, const toml::node& n, MaterialRecord& m) { m.conduct.drains = r.flag(n); }},
    {"soil", [](const Reader& r, const toml::node& n, MaterialRecord& m) { m.soil = r.names(n); }},
    {"water", [](const Reader& r, const toml::node& n, MaterialRecord& m) { m.water = r.names(n); }},
    {"sprouts_into", [](const Reader& r, const toml::node& n, MaterialRecord& m) { m.sprouts_into = r.name(n); }},
    {"sprout_chance", [](const Reader& r, const toml::node& n, MaterialRecord& m) { m.conduct.sprout_chance = r.chance(n); }},
    {"drinks", [](const Reader& r, const toml::node& n, MaterialRecord& m) { m.drinks = r.names(n); }},
    {"drink_chance", [](const Reader& r, const toml::node& n, MaterialRecord& m) { m.conduct.drink_chance = r.chance(n); }},
    {"sap_per_drink", [](const Reader& r, const toml::node& n, MaterialRecord& m) { m.conduct.sap_per_drink = r.byte(n); }},
    {"grow_chance", [](const Reader& r, const toml::node& n, MaterialRecord& m) { m.conduct.grow_chance = r.chance(n); }},
    {"drowned_by", [](const Reader& r, const toml::node& n, MaterialRecord& m) { m.drowned_by = r.names(n); }},
    {"drunk_into", [](const Reader& r, const toml::node& n, MaterialRecord& m) { m.drunk_into = r.name(n); }},
    // Electricity.
    {"conductor", [](const Reader& r, const toml::node& n, MaterialRecord& m) { m.conduct.conductor = r.flag(n); }},
    {"spark_steps", [](const Reader& r, const toml::node& n, MaterialRecord& m) {
        m.conduct.spark_steps = static_cast<std::uint8_t>(r.whole(n, 1, largest_spark_cycle)); }},
    {"rest_steps", [](const Reader& r, const toml::node& n, MaterialRecord& m) {
        m.conduct.rest_steps = static_cast<std::uint8_t>(r.whole(n, 2, largest_spark_cycle)); }},
    {"spark_heats", [](const Reader& r, const toml::node& n, MaterialRecord& m) { m.conduct.spark_heats = r.finite(n); }},
    {"spark_temp", [](const Reader& r, const toml::node& n, MaterialRecord& m) { m.conduct.spark_temp = r.finite(n); }},
    {"switches", [](const Reader& r, const toml::node& n, MaterialRecord& m) { m.conduct.switches = r.flag(n); }},
    {"glow_color", [](const Reader& r, const toml::node& n, MaterialRecord& m) {
        // No key sets `glows` by itself: giving a colour turns it on, even a black one. The
        // builder then insists on 'conductor = true'.
        m.conduct.glows = true;
        m.conduct.glow_color = r.color(n); }},
    {"branch_chance", [](const Reader& r, const toml::node& n, MaterialRecord& m) { m.conduct.branch_chance = r.chance(n); }},
    {"sparks_every", [](const Reader& r, const toml::node& n, MaterialRecord& m) {
        // Starts at 1 because the builder takes 0 as a material that does not do this; leaving the
        // key out says the same.
        m.conduct.sparks_every = static_cast<std::uint8_t>(r.whole(n, 1, 255)); }},
};

// Under the natural rules (NaturalConduct), in the record's `natural` table.
const NaturalKey natural_keys[] = {
    {"conducts", [](const Reader& r, const toml::node& n, MaterialRecord& m) { m.natural.conducts = r.at_least_zero(n); }},
    {"holds", [](const Reader& r, const toml::node& n, MaterialRecord& m) { m.natural.holds = r.at_least_zero(n); }},
    {"spreads", [](const Reader& r, const toml::node& n, MaterialRecord& m) {
        m.natural.spreads = static_cast<std::uint8_t>(r.whole(n, 1, 255)); }},
    {"above_temp", [](const Reader& r, const toml::node& n, MaterialRecord& m) { m.natural.above_temp = r.finite(n); }},
    {"below_temp", [](const Reader& r, const toml::node& n, MaterialRecord& m) { m.natural.below_temp = r.finite(n); }},
    {"paint_temp", [](const Reader& r, const toml::node& n, MaterialRecord& m) { m.natural.paint_temp = r.finite(n); }},
    {"burnt_residue", [](const Reader& r, const toml::node& n, MaterialRecord& m) { m.natural.burnt_residue = r.chance(n); }},
    {"burnt_otherwise", [](const Reader& r, const toml::node& n, MaterialRecord& m) { m.burnt_otherwise = r.name(n); }},
    {"blast_pressure", [](const Reader& r, const toml::node& n, MaterialRecord& m) { m.natural.blast_pressure = r.at_least_zero(n); }},
    {"shatters_above", [](const Reader& r, const toml::node& n, MaterialRecord& m) { m.natural.shatters_above = r.finite(n); }},
    {"shatters_into", [](const Reader& r, const toml::node& n, MaterialRecord& m) { m.shatters_into = r.name(n); }},
};

// The two temperatures go through number() and not finite(), so a limit may be written as -inf or
// inf. The entries of `b` may be tags as well as names, which only the builder can tell apart.
const ReactionKey reaction_keys[] = {
    {"a", [](const Reader& r, const toml::node& n, ReactionRecord& x) { x.a = r.name(n); }},
    {"b", [](const Reader& r, const toml::node& n, ReactionRecord& x) { x.b = r.names(n); }},
    {"a_becomes", [](const Reader& r, const toml::node& n, ReactionRecord& x) { x.a_becomes = r.name(n); }},
    {"b_becomes", [](const Reader& r, const toml::node& n, ReactionRecord& x) { x.b_becomes = r.name(n); }},
    {"chance", [](const Reader& r, const toml::node& n, ReactionRecord& x) { x.chance = r.chance(n); }},
    {"min_temp", [](const Reader& r, const toml::node& n, ReactionRecord& x) { x.min_temp = r.number(n); }},
    {"max_temp", [](const Reader& r, const toml::node& n, ReactionRecord& x) { x.max_temp = r.number(n); }},
    {"rules", [](const Reader& r, const toml::node& n, ReactionRecord& x) {
        // When the key is left out, only_under keeps the value the record starts with.
        x.only_under = static_cast<Rules>(r.one_of(n, rules_names)); }},
};
// clang-format on

const toml::table& table_of(const toml::node& node, const char* what) {
    // The reference handed back points into the parsed file and lasts no longer than that does.
    // `what` ends the message with the form that was expected.
    const toml::table* table = node.as_table();
    if (table == nullptr) {
        throw Fault{&node, std::string("wants a table: ") + what};
    }
    return *table;
}

// Reads every key of `table` into `record` through `keys`, refusing one that is not there, and
// hands the rest (`natural`) to `other`.
template <typename Record, std::size_t N, typename Other>
void read_keys(const Reader& reader, const toml::table& table, const Key<Record> (&keys)[N],
               Record& record, Other other) {
    // The loop goes over the keys of the table and not over the rows, which is how a misspelt key
    // comes to light.
    for (const auto& [key, value] : table) {
        const std::string name(key.str());
        bool known = false;
        for (const Key<Record>& row : keys) {
            if (name == row.key) {
                // The row's function does not know its key, so the name is put in front here:
                // density = -1 ends as "'density' wants a number of 0 or more". The fault is
                // caught by reference and sent on with a bare `throw`, so it keeps both the new
                // text and its place.
                try {
                    row.read(reader, value, record);
                } catch (Fault& fault) {
                    fault.what = "'" + name + "' " + fault.what;
                    throw;
                }
                known = true;
            }
        }
        // `other` is asked only about a key that no row has. It runs outside the try, so a fault
        // within `natural` is reported under its own key, without 'natural' put in front as well.
        if (!known && !other(name, value)) {
            throw Fault{key, "unknown key '" + name + "'"};
        }
    }
}

// Looks at presence alone; a value of the wrong type passes here and is refused when it is read.
// The first absent key in the order of `keys` is reported, at the table, since an absent key has
// no place.
void need(const toml::table& table, std::initializer_list<const char*> keys, const char* record) {
    for (const char* key : keys) {
        if (!table.contains(key)) {
            throw Fault{&table, std::string("a ") + record + " needs '" + key + "'"};
        }
    }
}

MaterialRecord read_material(const Reader& reader, const toml::table& table) {
    MaterialRecord record;
    record.place = reader.place_of(table);
    // Comes before the reading, so a record without a colour is told so even if its density is
    // wrong too.
    need(table, {"name", "group", "moves", "density", "color"}, "material");
    read_keys(reader, table, material_keys, record,
              [&](const std::string& key, const toml::node& value) {
                  // `natural` holds a table and so has no row of its own. Its keys are read into
                  // the same record through natural_keys, and the inner handler answers false to
                  // whatever it gets, so an unknown key in there is refused too.
                  if (key != "natural") {
                      return false;
                  }
                  read_keys(reader, table_of(value, "natural = { conducts = ... }"), natural_keys,
                            record, [](const std::string&, const toml::node&) { return false; });
                  return true;
              });
    // Has to wait until all keys are read, as either half may come first. `above = 100` without
    // `becomes_above` leaves the name empty and is refused, as is a `becomes_above` written as an
    // empty string. A record with neither key holds no value and passes.
    for (const std::optional<PhaseRecord>* phase : {&record.above, &record.below}) {
        if (phase->has_value() && (std::isnan((*phase)->temp) || (*phase)->into.name.empty())) {
            throw Fault{&table, "a phase change needs both its temperature and what it becomes"};
        }
    }
    // An overlay written as an empty string falls back to the name, just as one left out does.
    if (record.overlay.empty()) {
        record.overlay = record.name;
    }
    return record;
}

// The names are stored unchecked, since they may belong to materials of a file read earlier;
// whether they exist is settled in the builder.
ReactionRecord read_reaction(const Reader& reader, const toml::table& table) {
    ReactionRecord record;
    record.place = reader.place_of(table);
    need(table, {"a", "b", "a_becomes", "b_becomes", "chance"}, "reaction");
    read_keys(reader, table, reaction_keys, record,
              [](const std::string&, const toml::node&) { return false; });
    return record;
}

// Each element of the array `key` of the file, through `read`.
template <typename Record, typename Read>
void read_each(const Reader& reader, const toml::node& list, std::vector<Record>& into, Read read) {
    // [[material]] lines make an array of tables, while a single [material] makes a plain table
    // and is refused here. The records keep the order of the file, from which the builder numbers
    // the materials.
    const toml::array* array = list.as_array();
    if (array == nullptr) {
        throw Fault{&list, "wants tables, each begun by its [[...]] line"};
    }
    for (const toml::node& item : *array) {
        // An array can hold plain values too, as in material = [1], so each item is tested for
        // being a table.
        into.push_back(read(reader, table_of(item, "begun by its [[...]] line")));
    }
}

}  // namespace

std::string CatalogueError::message() const {
    // Lines count from 1, so 0 marks a place without a position, and the file's name stands alone.
    if (place.line == 0) {
        return place.file + ": " + what;
    }
    return place.file + ":" + std::to_string(place.line) + ":" + std::to_string(place.column) +
           ": " + what;
}

// Bad TOML and bad values both come back in `error` and not as exceptions. A text without any
// table is no fault: it gives empty records and no error.
RecordsRead read_catalogue_text(std::string_view text, const std::string& file_name) {
    RecordsRead read;
    // Made outside the try, so that the handler for Fault can still ask it for the place.
    const Reader reader(file_name);
    try {
        // Malformed text throws here, before any record is read, so a syntax error near the end of
        // the file hides wrong values further up.
        const toml::table file = toml::parse(text, file_name);
        for (const auto& [key, value] : file) {
            if (key == "material") {
                read_each(reader, value, read.records.materials, read_material);
            } else if (key == "reaction") {
                read_each(reader, value, read.records.reactions, read_reaction);
            } else {
                // The top level is checked like the records are, so a misspelt [[materials]] is
                // refused and not passed over.
                throw Fault{key, "unknown key '" + std::string(key.str()) +
                                     "': a file holds [[material]] and [[reaction]] tables"};
            }
        }
    } catch (const toml::parse_error& error) {
        const toml::source_position begin = error.source().begin;
        read.error = CatalogueError{FilePlace{file_name, begin.line, begin.column},
                                    "not TOML: " + std::string(error.description())};
    } catch (const Fault& fault) {
        read.error = CatalogueError{reader.place_of(fault.at), fault.what};
    }
    // The tables ahead of the faulty one are already stored by now. They are dropped, so that no
    // caller takes up part of a refused file.
    if (read.error) {
        read.records = CatalogueRecords{};
    }
    return read;
}
