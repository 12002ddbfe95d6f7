#include "persistence/scene_format.hpp"
#include "catalogue/particle_states.hpp"
#include "persistence/cell_planes.hpp"
#include "persistence/exact_inflate.hpp"
#include "tunables/tunables.hpp"

#include "text/printable.hpp"

#include <zlib.h>

#include <algorithm>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <limits>
#include <sstream>
#include <utility>

namespace {

// See docs/scene-format.md. A high first byte catches 7-bit transfers, CR LF catches line-end
// conversion in either direction, and 0x1A stops a DOS `type` before the binary part.
constexpr std::array<std::uint8_t, 8> magic = {0x89, 'S', 'I', 'L', 'T', 0x0D, 0x0A, 0x1A};
// Version 2 added the table of material names and the state plane; version 3 the world's rules,
// a byte after the table; version 4 a natural world's seed, its particles' velocities and its air.
// This program writes a classic world as 2.0, byte for byte as before there were rules, and a
// natural one as 4.0, which a reader of an older version refuses as newer rather than stepping it
// by the wrong rules or without its air; it reads 1.0 and 3.0 as well.
constexpr std::uint16_t major_version = 4;
constexpr std::uint16_t classic_major_version = 2;
constexpr std::uint16_t minor_version = 0;
constexpr std::uint16_t first_major_version = 1;
constexpr std::uint16_t first_rules_version = 3;
constexpr std::uint16_t first_motion_version = 4;
// Version 4: the seed, then, after the cell data, the air data's length and at least one byte of
// it, besides the rules byte of version 3.
constexpr std::size_t motion_bytes = 8 + 4 + 1;
// The most a pressure or a flow of the air may be, either way: far beyond anything the step gives.
constexpr float largest_air_value = 1.0e6f;
constexpr const char* largest_air_text = "-1000000 to 1000000";

constexpr std::size_t engine_words_offset = 28;
constexpr std::size_t after_engine = engine_words_offset + 4 * Mt19937::state_size;  // 2524
constexpr std::size_t checksum_size = 4;
// Version 1: the cell data's length right after the engine, then at least one byte of cell
// data. The smallest file of any version is a 1.0 one.
constexpr std::size_t smallest_scene = after_engine + 4 + 1 + checksum_size;  // 2533
// From version 2 on a material table of at least one entry comes first, and its names are ones
// the catalogue knows: with the built-in catalogue's shortest, "air", 2538 bytes.
std::size_t smallest_scene_with_table(const Catalogue& catalogue) {
    std::size_t shortest = catalogue.count == 0 ? 1 : std::numeric_limits<std::size_t>::max();
    for (std::size_t m = 0; m < catalogue.count; ++m) {
        shortest = std::min(shortest, std::strlen(catalogue.name(static_cast<MaterialID>(m))));
    }
    return smallest_scene + 1 + 1 + shortest;
}

// Material, temperature bits and red, green, blue, alpha, laid out as planes so that alike bytes
// sit together for the compressor, each cell's four temperature bytes and four channels side by
// side; version 2 adds the state.
constexpr PlaneLayout layout_1{FieldBytes::Together, false};
constexpr PlaneLayout layout_2{FieldBytes::Together, true};
// Version 4 adds each cell's velocity across and down.
constexpr PlaneLayout layout_4{FieldBytes::Together, true, true};
// The longest name a material table holds.
constexpr std::size_t longest_material_name = 32;
// Fixed, so that the same world always compresses to the same bytes.
constexpr int compression_level = 6;

using TemperatureRanges = std::array<TemperatureRange, material_capacity>;

// Every material's temperature range, worked out from the catalogue and the tunables: heat
// exchange keeps coldest to hottest and a phase change pushes phase_push past its threshold from
// the temperature before that step's exchange, so any material may hold that much beyond either
// end; a material reached by a phase change may also start from the far end of the previous
// material's range, one push further.
TemperatureRanges derive_temperature_ranges(const Catalogue& catalogue) {
    TemperatureRanges ranges;
    ranges.fill({tunables.lowest_kept_temperature(), tunables.highest_kept_temperature()});
    // A chain of changes is at most as long as there are materials.
    for (std::size_t round = 0; round < catalogue.count; ++round) {
        for (std::size_t m = 0; m < catalogue.count; ++m) {
            const Material& entry = catalogue.materials.data[m];
            const MaterialID id = static_cast<MaterialID>(m);
            if (entry.state_change_high_new != id) {
                TemperatureRange& to =
                    ranges[static_cast<std::size_t>(entry.state_change_high_new)];
                to.highest = std::max(to.highest, ranges[m].highest + tunables.phase_push);
            }
            if (entry.state_change_low_new != id) {
                TemperatureRange& to = ranges[static_cast<std::size_t>(entry.state_change_low_new)];
                to.lowest = std::min(to.lowest, ranges[m].lowest - tunables.phase_push);
            }
        }
    }
    return ranges;
}

void put_u16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

void put_u64(std::vector<std::uint8_t>& out, std::uint64_t value) {
    for (int shift = 0; shift < 64; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

std::uint16_t get_u16(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

std::uint32_t get_u32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
           (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

std::uint64_t get_u64(const std::uint8_t* at) {
    return static_cast<std::uint64_t>(get_u32(at)) |
           (static_cast<std::uint64_t>(get_u32(at + 4)) << 32);
}

// zlib's CRC-32 of a buffer of any length.
std::uint32_t crc32_of(const std::uint8_t* data, std::size_t size) {
    uLong crc = crc32(0L, Z_NULL, 0);
    while (size > 0) {
        const uInt chunk = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
        crc = crc32(crc, data, chunk);
        data += chunk;
        size -= chunk;
    }
    return static_cast<std::uint32_t>(crc);
}

std::string cell_name(const World& world, std::size_t index) {
    const std::size_t columns = static_cast<std::size_t>(world.size.x);
    return "cell (" + std::to_string(index % columns) + ", " + std::to_string(index / columns) +
           ")";
}

// The fewest digits that give back exactly `value`: a temperature a hair outside its range
// never prints as the bound itself.
std::string number_text(float value) {
    std::string shortest;
    for (int digits = 6; digits <= std::numeric_limits<float>::max_digits10; ++digits) {
        std::ostringstream text;
        text << std::setprecision(digits) << value;
        shortest = text.str();
        if (std::strtof(shortest.c_str(), nullptr) == value) {
            break;
        }
    }
    return shortest;
}

}  // namespace

TemperatureRange allowed_temperatures(MaterialID material, const Catalogue& catalogue) {
    return derive_temperature_ranges(catalogue)[static_cast<std::size_t>(material)];
}

std::string_view scene_signature() {
    return {reinterpret_cast<const char*>(magic.data()), magic.size()};
}

namespace {

std::size_t table_length(const World& world, const Catalogue& catalogue) {
    std::size_t named = std::min(catalogue.count, static_cast<std::size_t>(MaterialID::COUNT));
    for (const Particle& particle : world.cells) {
        named = std::max(named, static_cast<std::size_t>(particle.material) + 1);
        if (catalogue.traits_of(particle.material).state_use == StateUse::Cloned &&
            particle.state != 0) {
            named = std::max(named, static_cast<std::size_t>(particle.state));
        }
    }
    return std::min(named, catalogue.count);
}

}  // namespace

std::vector<std::uint8_t> encode_scene(const World& world, const Catalogue& catalogue) {
    // A cloner's state names a material by its number, which the table maps like the rest.
    const bool natural = world.rules == Rules::Natural;
    const std::vector<std::uint8_t> packed = compress_planes(
        cells_to_planes(world.cells, natural ? layout_4 : layout_2), compression_level);
    // Air without cells is air at rest over the whole world.
    const std::vector<std::uint8_t> air =
        natural ? compress_planes(
                      air_to_planes(world.air.cells() == 0 ? AirField(world.size) : world.air,
                                    FieldBytes::Together),
                      compression_level)
                : std::vector<std::uint8_t>();

    std::vector<std::uint8_t> out(magic.begin(), magic.end());
    out.reserve(after_engine + 512 + packed.size() + checksum_size);
    put_u16(out, natural ? major_version : classic_major_version);
    put_u16(out, minor_version);
    put_u16(out, static_cast<std::uint16_t>(world.size.x));
    put_u16(out, static_cast<std::uint16_t>(world.size.y));
    put_u64(out, world.step_count);
    put_u32(out, world.random_state.used);
    for (const std::uint32_t word : world.random_state.words) {
        put_u32(out, word);
    }
    // The material table: the number a cell holds is its entry in this list of names. It names
    // the built-in materials and those after them up to the last the world holds, so that a
    // world of the built-in materials opens under any catalogue, and a world that holds a
    // material of a file is refused, naming it, where that file is not loaded.
    const std::size_t named = table_length(world, catalogue);
    out.push_back(static_cast<std::uint8_t>(named));
    for (std::size_t m = 0; m < named; ++m) {
        const char* name = catalogue.name(static_cast<MaterialID>(m));
        const std::size_t length = std::strlen(name);
        out.push_back(static_cast<std::uint8_t>(length));
        out.insert(out.end(), name, name + length);
    }
    if (natural) {
        out.push_back(static_cast<std::uint8_t>(Rules::Natural));
        put_u64(out, world.seed);
    }
    put_u32(out, static_cast<std::uint32_t>(packed.size()));
    out.insert(out.end(), packed.begin(), packed.end());
    if (natural) {
        put_u32(out, static_cast<std::uint32_t>(air.size()));
        out.insert(out.end(), air.begin(), air.end());
    }
    put_u32(out, crc32_of(out.data(), out.size()));
    return out;
}

namespace {

// The file's version, once its signature, version, length and checksum have passed; or the
// reason it is refused.
struct Header {
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    std::string error;
};

std::string cut_short_text(std::size_t size) {
    return "the file is cut short: " + bytes_text(size) + ", and a scene has at least " +
           std::to_string(smallest_scene);
}

// The same once the major version is known, with that version's smallest file.
std::string cut_short_text(std::size_t size, std::uint16_t major, std::size_t smallest) {
    return "the file is cut short: " + bytes_text(size) + ", and a scene of version " +
           std::to_string(major) + " has at least " + std::to_string(smallest);
}

Header check_header(const std::uint8_t* data, std::size_t size, const Catalogue& catalogue) {
    const auto refuse = [](std::string reason) { return Header{0, 0, std::move(reason)}; };
    if (size == 0) {
        return refuse("the file is empty");
    }
    if (std::memcmp(data, magic.data(), std::min(size, magic.size())) != 0) {
        return refuse("not a Siltbox scene (its first bytes are not a scene's signature)");
    }
    // The version comes first, as soon as its field is there: a file of a version this program
    // does not read is refused for that, however short.
    if (size < magic.size() + 2) {
        return refuse(cut_short_text(size));
    }
    const std::uint16_t major = get_u16(data + 8);
    const std::optional<std::uint16_t> minor =
        size >= magic.size() + 4 ? std::optional<std::uint16_t>(get_u16(data + 10)) : std::nullopt;
    if (major < first_major_version || major > major_version) {
        const std::string found =
            std::to_string(major) + (minor ? "." + std::to_string(*minor) : std::string());
        if (major > major_version) {
            return refuse("made by a newer Siltbox: format version " + found +
                          ", and this one reads version " + std::to_string(major_version));
        }
        return refuse("format version " + found + " is not one that Siltbox ever wrote");
    }
    const std::size_t with_table = smallest_scene_with_table(catalogue);
    const std::size_t smallest = major == 1                     ? smallest_scene
                                 : major < first_rules_version  ? with_table
                                 : major < first_motion_version ? with_table + 1
                                                                : with_table + 1 + motion_bytes;
    if (size < smallest) {
        return refuse(cut_short_text(size, major, smallest));
    }
    const std::size_t checked = size - checksum_size;
    if (crc32_of(data, checked) != get_u32(data + checked)) {
        return refuse("the file is damaged: its checksum does not match its contents");
    }
    // Every file past the size check holds its minor version.
    return Header{major, minor.value_or(0), ""};
}

// The world's size, step count and engine from the header into `world`; the reason they are
// refused, or nothing.
std::string read_world_header(const std::uint8_t* data, World& world) {
    const int columns = get_u16(data + 12);
    const int rows = get_u16(data + 14);
    if (columns < 1 || columns > tunables.largest_columns || rows < 1 ||
        rows > tunables.largest_rows) {
        return "a world of " + std::to_string(columns) + " by " + std::to_string(rows) +
               " cells is outside the limits of 1 to " + std::to_string(tunables.largest_columns) +
               " columns and 1 to " + std::to_string(tunables.largest_rows) + " rows";
    }
    world.size = {columns, rows};
    world.step_count = get_u64(data + 16);
    world.random_state.used = get_u32(data + 24);
    for (std::size_t k = 0; k < Mt19937::state_size; ++k) {
        world.random_state.words[k] = get_u32(data + engine_words_offset + 4 * k);
    }
    if (world.random_state.used > Mt19937::state_size) {
        return "the random engine's position " + std::to_string(world.random_state.used) +
               " is beyond its " + std::to_string(Mt19937::state_size) + " words";
    }
    if (!world.random_state.well_formed()) {
        return "the random engine's state is degenerate: the top bit of its first word and all "
               "its other words are zero, so that it would give nothing but zeros";
    }
    return "";
}

// Which material each number in the cells means: for version 1 the nine of that time, in the
// enumeration's order; from version 2 on a table of names, ending at `end`, after which the cell
// data's length lies. The reason the table is refused, or nothing.
std::string read_material_table(const std::uint8_t* data, std::size_t checked, std::uint16_t major,
                                const Catalogue& catalogue, std::vector<MaterialID>& table,
                                std::size_t& end) {
    end = after_engine;
    if (major == 1) {
        for (std::size_t m = 0; m < classic_material_count; ++m) {
            table.push_back(static_cast<MaterialID>(m));
        }
        return "";
    }
    std::size_t at = after_engine;
    const std::size_t entries = data[at++];
    if (entries == 0) {
        return "the material table is empty";
    }
    for (std::size_t e = 0; e < entries; ++e) {
        if (at >= checked) {
            return "the material table runs past the end of the file";
        }
        const std::size_t length = data[at++];
        if (length == 0 || length > longest_material_name || at + length > checked) {
            return "material " + std::to_string(e) + "'s name in the material table " +
                   (length == 0 || length > longest_material_name
                        ? "is " + bytes_text(length) + " long"
                        : std::string("runs past the end of the file"));
        }
        const std::string name(reinterpret_cast<const char*>(data + at), length);
        at += length;
        const std::optional<MaterialID> known = catalogue.find(name);
        if (!known) {
            return "it holds a material this Siltbox does not know: '" + printable(name) + "'";
        }
        table.push_back(*known);
    }
    end = at;
    return "";
}

// From version 3 on, the rules byte at `at`, right after the material table, into `world`; the
// reason it is refused, or nothing. Before version 3 every world is classic.
std::string read_rules(const std::uint8_t* data, std::size_t checked, std::uint16_t major,
                       World& world, std::size_t& at) {
    world.rules = Rules::Classic;
    if (major < first_rules_version) {
        return "";
    }
    if (at >= checked) {
        return "the rules byte lies past the end of the file";
    }
    const std::uint8_t rules = data[at++];
    if (rules > static_cast<std::uint8_t>(Rules::Natural)) {
        return "its rules byte " + std::to_string(rules) + " names no rules this Siltbox knows";
    }
    // Velocities and air are the natural rules' alone: a classic world is a 2.0 file.
    if (major >= first_motion_version && rules != static_cast<std::uint8_t>(Rules::Natural)) {
        return "its rules byte " + std::to_string(rules) +
               " names the classic rules, and a file of version 4 holds a natural world";
    }
    world.rules = static_cast<Rules>(rules);
    return "";
}

// From version 4 on, the seed at `at`, right after the rules byte, into `world`; the reason it is
// refused, or nothing. A world of an earlier version has seed 0.
std::string read_seed(const std::uint8_t* data, std::size_t checked, std::uint16_t major,
                      World& world, std::size_t& at) {
    world.seed = 0;
    if (major < first_motion_version) {
        return "";
    }
    if (at + 8 > checked) {
        return "the seed runs past the end of the file";
    }
    world.seed = get_u64(data + at);
    at += 8;
    return "";
}

// A length at `at` and the zlib stream after it, lying before `checked`; for `what` in the
// messages. The reason they are refused, or nothing; `packed_size` and the stream's offset
// `at` + 4 once they pass.
std::string read_length(const std::uint8_t* data, std::size_t checked, std::size_t at,
                        const std::string& what, std::size_t& packed_size) {
    if (at + 4 > checked) {
        return "the " + what + " data's length runs past the end of the file";
    }
    packed_size = get_u32(data + at);
    const std::size_t room = checked - (at + 4);
    // Every version: even a world of one cell takes more than nothing to hold.
    if (packed_size == 0) {
        return "the " + what + " data's length is 0, and it must be at least 1";
    }
    if (packed_size > room) {
        return "the " + what + " data runs past the end of the file: its length is " +
               std::to_string(packed_size) + ", and the file has " + bytes_text(room) + " for it";
    }
    return "";
}

// Version 4's air, whose data's length lies at `at`, into `world`; the reason it is refused, or
// nothing. `end` is where the air data ends. Every value is finite and within
// largest_air_value either way.
std::string read_air(const std::uint8_t* data, std::size_t checked, std::size_t at, World& world,
                     std::size_t& end) {
    std::size_t packed_size = 0;
    if (const std::string error = read_length(data, checked, at, "air", packed_size);
        !error.empty()) {
        return error;
    }
    const std::size_t count = AirField(world.size).cells();
    std::vector<std::uint8_t> planes;
    if (const std::string error =
            inflate_exactly(data + at + 4, packed_size, planes, count * air_bytes_per_cell, "air");
        !error.empty()) {
        return error;
    }
    end = at + 4 + packed_size;
    world.air = planes_to_air(planes.data(), world.size, FieldBytes::Together);
    const std::pair<const char*, const std::vector<float>*> fields[] = {
        {"pressure", &world.air.pressure},
        {"flow across", &world.air.flow_x},
        {"flow down", &world.air.flow_y},
    };
    for (const auto& [name, values] : fields) {
        for (std::size_t k = 0; k < count; ++k) {
            const float value = (*values)[k];
            if (!std::isfinite(value) || std::fabs(value) > largest_air_value) {
                const std::size_t columns = static_cast<std::size_t>(world.air.columns);
                return "air cell (" + std::to_string(k % columns) + ", " +
                       std::to_string(k / columns) + ") has a " + name + " of " +
                       (std::isnan(value) ? std::string("not a number") : number_text(value)) +
                       ", outside " + largest_air_text;
            }
        }
    }
    return "";
}

// Cell k as the file has it, with the file's own material numbers, mapped to this program's and
// checked: the reason it is refused, or nothing.
std::string take_cell(World& world, std::size_t k, const std::vector<MaterialID>& table,
                      const Catalogue& catalogue, const TemperatureRanges& ranges) {
    Particle& particle = world.cells[k];
    const std::uint8_t material = static_cast<std::uint8_t>(particle.material);
    if (material >= table.size()) {
        return cell_name(world, k) + " holds material " + std::to_string(material) +
               ", and the last one is " + std::to_string(table.size() - 1);
    }
    particle.material = table[material];
    if (!std::isfinite(particle.temp)) {
        return cell_name(world, k) + " has a temperature that is not a finite number";
    }
    const TemperatureRange range = ranges[static_cast<std::size_t>(particle.material)];
    if (particle.temp < range.lowest || particle.temp > range.highest) {
        return cell_name(world, k) + " has a temperature of " + number_text(particle.temp) +
               ", outside " + number_text(range.lowest) + " to " + number_text(range.highest) +
               " for its material";
    }
    const std::uint8_t stored_state = particle.state;
    std::uint8_t state = stored_state;
    // A cloner's state names a material of the file's table. One beyond the table is refused
    // here: no state is left over to stand for it once the catalogue is full.
    bool possible = true;
    const MaterialTraits& traits = catalogue.traits_of(particle.material);
    if (traits.state_use == StateUse::Cloned && state != 0) {
        possible = static_cast<std::size_t>(state - 1) < table.size();
        if (possible) {
            state = static_cast<std::uint8_t>(
                static_cast<unsigned>(table[static_cast<std::size_t>(state - 1)]) + 1);
        }
    }
    // Sap is the natural rules' alone: a classic world holds none.
    const bool sap = sap_of(traits, state) != 0;
    if (!possible || !state_possible(catalogue, particle.material, state) ||
        (sap && world.rules != Rules::Natural)) {
        return cell_name(world, k) + " has a state of " + std::to_string(stored_state) +
               ", which no step gives " + catalogue.name(particle.material);
    }
    particle.state = state;
    return "";
}

}  // namespace

DecodedScene decode_scene(const std::uint8_t* data, std::size_t size, const Catalogue& catalogue) {
    const auto refuse = [](std::string reason) { return DecodedScene{std::nullopt, reason}; };
    const Header header = check_header(data, size, catalogue);
    if (!header.error.empty()) {
        return refuse(header.error);
    }
    const std::size_t checked = size - checksum_size;
    World world;
    if (const std::string error = read_world_header(data, world); !error.empty()) {
        return refuse(error);
    }
    std::vector<MaterialID> table;
    std::size_t cell_data_length_offset = after_engine;
    if (const std::string error = read_material_table(data, checked, header.major, catalogue, table,
                                                      cell_data_length_offset);
        !error.empty()) {
        return refuse(error);
    }
    if (const std::string error =
            read_rules(data, checked, header.major, world, cell_data_length_offset);
        !error.empty()) {
        return refuse(error);
    }
    if (const std::string error =
            read_seed(data, checked, header.major, world, cell_data_length_offset);
        !error.empty()) {
        return refuse(error);
    }
    std::size_t packed_size = 0;
    if (const std::string error =
            read_length(data, checked, cell_data_length_offset, "cell", packed_size);
        !error.empty()) {
        return refuse(error);
    }
    const std::size_t cell_data_offset = cell_data_length_offset + 4;
    const bool motion = header.major >= first_motion_version;
    // Later minor versions may add data after the cells (in version 4, after the air) that this
    // version skips; a .0 version has none.
    const std::size_t room = checked - cell_data_offset;
    if (!motion && header.minor == 0 && packed_size != room) {
        return refuse(stray_text(room - packed_size) + " the cell data");
    }

    const std::size_t count =
        static_cast<std::size_t>(world.size.x) * static_cast<std::size_t>(world.size.y);
    // Version 1 has no state plane: each of its cells is in state 0; before version 4 every
    // particle is at rest.
    const PlaneLayout layout = header.major == 1 ? layout_1 : motion ? layout_4 : layout_2;
    std::vector<std::uint8_t> cells;
    const std::string inflate_error = inflate_exactly(data + cell_data_offset, packed_size, cells,
                                                      count * layout.bytes_per_cell());
    if (!inflate_error.empty()) {
        return refuse(inflate_error);
    }
    // The natural rules' air, at rest in a natural world of an earlier version.
    if (world.rules == Rules::Natural) {
        world.air = AirField(world.size);
    }
    if (motion) {
        std::size_t end = 0;
        if (const std::string error =
                read_air(data, checked, cell_data_offset + packed_size, world, end);
            !error.empty()) {
            return refuse(error);
        }
        if (header.minor == 0 && end != checked) {
            return refuse(stray_text(checked - end) + " the air data");
        }
    }
    const TemperatureRanges ranges = derive_temperature_ranges(catalogue);
    // Each cell is checked and mapped in turn, so that the first bad cell is the one named.
    world.cells = planes_to_cells(cells.data(), count, layout);
    for (std::size_t k = 0; k < count; ++k) {
        if (const std::string error = take_cell(world, k, table, catalogue, ranges);
            !error.empty()) {
            return refuse(error);
        }
    }
    return DecodedScene{std::move(world), ""};
}
