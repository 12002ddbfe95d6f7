#include "scene/scene_format.hpp"

#include <zlib.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <limits>
#include <sstream>

namespace {

// See docs/scene-format.md. A high first byte catches 7-bit transfers, CR LF catches line-end
// conversion in either direction, and 0x1A stops a DOS `type` before the binary part.
constexpr std::array<std::uint8_t, 8> magic = {0x89, 'S', 'I', 'L', 'T', 0x0D, 0x0A, 0x1A};
constexpr std::uint16_t major_version = 1;
constexpr std::uint16_t minor_version = 0;

constexpr std::size_t engine_words_offset = 28;
constexpr std::size_t cell_data_length_offset =
    engine_words_offset + 4 * Mt19937::state_size;                     // 2524
constexpr std::size_t cell_data_offset = cell_data_length_offset + 4;  // 2528
constexpr std::size_t checksum_size = 4;
constexpr std::size_t smallest_scene = cell_data_offset + 1 + checksum_size;  // 2533

// Material, temperature bits and red, green, blue, alpha: nine bytes a cell, laid out as three
// planes so that alike bytes sit together for the compressor.
constexpr std::size_t bytes_per_cell = 9;
// Fixed, so that the same world always compresses to the same bytes.
constexpr int compression_level = 6;

// Every material's temperature range, in the enumeration's order. docs/scene-format.md has the
// same table and the reasoning; a test derives it again from the catalogue.
constexpr std::array<TemperatureRange, static_cast<std::size_t>(MaterialID::COUNT)>
    temperature_ranges{{
        {-278.0f, 5005.0f},  // air
        {-283.0f, 5005.0f},  // rock: lava at -278 cools into rock 5 lower
        {-278.0f, 5010.0f},  // lava: rock at 5005 melts into lava 5 higher
        {-278.0f, 5005.0f},  // sand
        {-278.0f, 5010.0f},  // molten glass: from sand or glass at 5005
        {-283.0f, 5005.0f},  // glass: from molten glass at -278
        {-283.0f, 5010.0f},  // water: from steam at -278, from ice at 5005
        {-288.0f, 5005.0f},  // ice: from water at -283
        {-278.0f, 5015.0f},  // steam: from water at 5010
    }};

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

float bits_float(std::uint32_t bits) {
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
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

// "1 byte", "2 bytes".
std::string bytes_text(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

// "1 stray byte follows", "3 stray bytes follow".
std::string stray_text(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " stray byte follows" : " stray bytes follow");
}

// Inflates exactly `expected` bytes from a zlib stream that must end with its last byte, or says
// why not. The output buffer is the only allocation, and its size comes from the checked header:
// one byte more than expected, so that a stream that holds too much shows it by filling that byte
// rather than being mistaken for one cut short.
std::string inflate_exactly(const std::uint8_t* data, std::size_t size,
                            std::vector<std::uint8_t>& out, std::size_t expected) {
    out.assign(expected + 1, 0);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        return "the decompressor could not start";
    }
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = inflate(&stream, Z_FINISH);
    const std::size_t produced = out.size() - stream.avail_out;
    const std::size_t left_in = stream.avail_in;
    const std::string message = stream.msg != nullptr ? stream.msg : "";
    inflateEnd(&stream);
    out.resize(expected);
    if (status == Z_STREAM_END) {
        if (produced != expected) {
            return "the cell data holds " + bytes_text(produced) + ", not " +
                   std::to_string(expected);
        }
        if (left_in != 0) {
            return stray_text(left_in) + " the compressed cell data";
        }
        return "";
    }
    if (status == Z_DATA_ERROR || status == Z_NEED_DICT) {
        return "the compressed cell data is damaged" +
               (message.empty() ? std::string() : " (" + message + ")");
    }
    if (produced > expected) {
        return "the cell data holds more than the " + bytes_text(expected) + " of its world";
    }
    // Every byte of the input read and the stream not finished: cut inside its data or inside
    // the checksum that closes it.
    return "the compressed cell data is cut short";
}

}  // namespace

TemperatureRange allowed_temperatures(MaterialID material) {
    return temperature_ranges[static_cast<std::size_t>(material)];
}

std::vector<std::uint8_t> encode_scene(const World& world) {
    const std::size_t count = world.cells.size();
    std::vector<std::uint8_t> cells(count * bytes_per_cell);
    std::uint8_t* materials_plane = cells.data();
    std::uint8_t* temps_plane = materials_plane + count;
    std::uint8_t* colours_plane = temps_plane + 4 * count;
    for (std::size_t k = 0; k < count; ++k) {
        const Particle& particle = world.cells[k];
        materials_plane[k] = static_cast<std::uint8_t>(particle.material);
        const std::uint32_t bits = float_bits(particle.temp);
        for (int b = 0; b < 4; ++b) {
            temps_plane[4 * k + static_cast<std::size_t>(b)] =
                static_cast<std::uint8_t>(bits >> (8 * b));
        }
        colours_plane[4 * k + 0] = particle.color.r;
        colours_plane[4 * k + 1] = particle.color.g;
        colours_plane[4 * k + 2] = particle.color.b;
        colours_plane[4 * k + 3] = particle.color.a;
    }
    uLongf packed_size = compressBound(static_cast<uLong>(cells.size()));
    std::vector<std::uint8_t> packed(packed_size);
    // Cannot fail: the output has compressBound's room and the level is valid.
    compress2(packed.data(), &packed_size, cells.data(), static_cast<uLong>(cells.size()),
              compression_level);
    packed.resize(packed_size);

    std::vector<std::uint8_t> out(magic.begin(), magic.end());
    out.reserve(cell_data_offset + packed.size() + checksum_size);
    put_u16(out, major_version);
    put_u16(out, minor_version);
    put_u16(out, static_cast<std::uint16_t>(world.size.x));
    put_u16(out, static_cast<std::uint16_t>(world.size.y));
    put_u64(out, world.step_count);
    put_u32(out, world.random_state.used);
    for (const std::uint32_t word : world.random_state.words) {
        put_u32(out, word);
    }
    put_u32(out, static_cast<std::uint32_t>(packed.size()));
    out.insert(out.end(), packed.begin(), packed.end());
    put_u32(out, crc32_of(out.data(), out.size()));
    return out;
}

DecodedScene decode_scene(const std::uint8_t* data, std::size_t size) {
    const auto refuse = [](std::string reason) { return DecodedScene{std::nullopt, reason}; };
    if (size == 0) {
        return refuse("the file is empty");
    }
    if (std::memcmp(data, magic.data(), std::min(size, magic.size())) != 0) {
        return refuse("not a Siltbox scene (its first bytes are not a scene's signature)");
    }
    const auto cut_short = [&] {
        return refuse("the file is cut short: " + bytes_text(size) + ", and a scene has at least " +
                      std::to_string(smallest_scene));
    };
    // The version comes first, as soon as its field is there: a file of a version this program
    // does not read is refused for that, however short.
    if (size < magic.size() + 2) {
        return cut_short();
    }
    const std::uint16_t major = get_u16(data + 8);
    const std::optional<std::uint16_t> minor =
        size >= magic.size() + 4 ? std::optional<std::uint16_t>(get_u16(data + 10)) : std::nullopt;
    if (major != major_version) {
        const std::string found =
            std::to_string(major) + (minor ? "." + std::to_string(*minor) : std::string());
        if (major > major_version) {
            return refuse("made by a newer Siltbox: format version " + found +
                          ", and this one reads version " + std::to_string(major_version));
        }
        return refuse("format version " + found + " is not one that Siltbox ever wrote");
    }
    if (size < smallest_scene) {
        return cut_short();
    }
    const std::size_t checked = size - checksum_size;
    if (crc32_of(data, checked) != get_u32(data + checked)) {
        return refuse("the file is damaged: its checksum does not match its contents");
    }

    World world;
    const int columns = get_u16(data + 12);
    const int rows = get_u16(data + 14);
    if (columns < 1 || columns > max_world_columns || rows < 1 || rows > max_world_rows) {
        return refuse("a world of " + std::to_string(columns) + " by " + std::to_string(rows) +
                      " cells is outside the limits of 1 to " + std::to_string(max_world_columns) +
                      " columns and 1 to " + std::to_string(max_world_rows) + " rows");
    }
    world.size = {columns, rows};
    world.step_count = get_u64(data + 16);
    world.random_state.used = get_u32(data + 24);
    for (std::size_t k = 0; k < Mt19937::state_size; ++k) {
        world.random_state.words[k] = get_u32(data + engine_words_offset + 4 * k);
    }
    if (world.random_state.used > Mt19937::state_size) {
        return refuse("the random engine's position " + std::to_string(world.random_state.used) +
                      " is beyond its " + std::to_string(Mt19937::state_size) + " words");
    }
    if (!world.random_state.well_formed()) {
        return refuse(
            "the random engine's state is degenerate: the top bit of its first word and all its "
            "other words are zero, so that it would give nothing but zeros");
    }

    const std::size_t packed_size = get_u32(data + cell_data_length_offset);
    const std::size_t room = checked - cell_data_offset;
    if (packed_size == 0 || packed_size > room) {
        return refuse("the cell data's length " + std::to_string(packed_size) +
                      " does not fit the file's " + bytes_text(room) + " for it");
    }
    // Later minor versions may add data after the cells that this version skips; version 1.0
    // has none.
    if (*minor == 0 && packed_size != room) {
        return refuse(stray_text(room - packed_size) + " the cell data");
    }

    const std::size_t count = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    std::vector<std::uint8_t> cells;
    const std::string inflate_error =
        inflate_exactly(data + cell_data_offset, packed_size, cells, count * bytes_per_cell);
    if (!inflate_error.empty()) {
        return refuse(inflate_error);
    }
    const std::uint8_t* materials_plane = cells.data();
    const std::uint8_t* temps_plane = materials_plane + count;
    const std::uint8_t* colours_plane = temps_plane + 4 * count;
    world.cells.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        Particle& particle = world.cells[k];
        const std::uint8_t material = materials_plane[k];
        if (material >= static_cast<std::uint8_t>(MaterialID::COUNT)) {
            return refuse(cell_name(world, k) + " holds material " + std::to_string(material) +
                          ", and the last one is " +
                          std::to_string(static_cast<int>(MaterialID::COUNT) - 1));
        }
        particle.material = static_cast<MaterialID>(material);
        particle.temp = bits_float(get_u32(temps_plane + 4 * k));
        if (!std::isfinite(particle.temp)) {
            return refuse(cell_name(world, k) + " has a temperature that is not a finite number");
        }
        const TemperatureRange range = allowed_temperatures(particle.material);
        if (particle.temp < range.lowest || particle.temp > range.highest) {
            return refuse(cell_name(world, k) + " has a temperature of " +
                          number_text(particle.temp) + ", outside " + number_text(range.lowest) +
                          " to " + number_text(range.highest) + " for its material");
        }
        const std::uint8_t* colour = colours_plane + 4 * k;
        particle.color = sf::Color(colour[0], colour[1], colour[2], colour[3]);
        particle.moved = false;
    }
    return DecodedScene{std::move(world), ""};
}
