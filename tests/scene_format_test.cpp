// Encoding and decoding scenes: exact round trips, the same bytes for the same world, exact
// continuation, and a refusal with a reason for every kind of bad file.
#include "persistence/scene_format.hpp"
#include "catalogue/particle_states.hpp"
#include "support/allocation_counter.hpp"
#include "support/built_in_like.hpp"
#include "support/catalogue.hpp"
#include "support/probe.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

namespace {

using M = MaterialID;
using Bytes = std::vector<std::uint8_t>;

// Where the cell data's length and the cell data lie in a file this program writes: after the
// engine's state and the table of every material's name.
std::size_t material_table_size() {
    const Catalogue& catalogue = *builtin_catalogue();
    std::size_t size = 1;
    for (std::size_t m = 0; m < catalogue.count; ++m) {
        size += 1 + std::string(catalogue.name(static_cast<MaterialID>(m))).size();
    }
    return size;
}
const std::size_t cell_data_length_offset = 2524 + material_table_size();
const std::size_t cell_data_offset = cell_data_length_offset + 4;
constexpr std::size_t bytes_per_cell = 10;

class SceneFormat : public CatalogueTest {};

// A small world with something of everything: every material, temperatures at the edges of their
// ranges and -0, colours of every channel, a long run behind it and an engine part-way through
// its block.
World varied_world(sf::Vector2i size = {7, 5}) {
    World world;
    world.size = size;
    world.cells.resize(static_cast<std::size_t>(size.x * size.y));
    const float temps[] = {20.0f, -0.0f, 5005.0f, -278.0f, 1.5e-38f, 699.0f, 100.5f};
    for (std::size_t k = 0; k < world.cells.size(); ++k) {
        Particle& p = world.cells[k];
        p.material = static_cast<M>(k % static_cast<std::size_t>(M::COUNT));
        p.state = initial_state(*builtin_catalogue(), p.material);
        p.temp = temps[k % std::size(temps)];
        p.color =
            sf::Color(static_cast<sf::Uint8>(k * 37), static_cast<sf::Uint8>(k * 11),
                      static_cast<sf::Uint8>(255 - k), static_cast<sf::Uint8>(k % 2 ? 255 : 7));
        p.moved = false;
    }
    world.step_count = 0x0123456789abcdefull;
    Mt19937 engine(99);
    engine.discard(1000);
    world.random_state = engine.get_state();
    return world;
}

std::uint32_t read_u32(const Bytes& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) |
           (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes[at + 2]) << 16) |
           (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

void write_u32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int k = 0; k < 4; ++k) {
        bytes[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(value >> (8 * k));
    }
}

void write_u16(Bytes& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Makes the checksum right again after an edit, so the edit itself is what the reader meets.
void reseal(Bytes& bytes) {
    const std::size_t checked = bytes.size() - 4;
    write_u32(bytes, checked,
              static_cast<std::uint32_t>(crc32(0L, bytes.data(), static_cast<uInt>(checked))));
}

// Replaces the compressed cell data with `cells` compressed, and reseals.
Bytes with_cell_data(const Bytes& scene, const Bytes& cells) {
    uLongf size = compressBound(static_cast<uLong>(cells.size()));
    Bytes packed(size);
    compress2(packed.data(), &size, cells.data(), static_cast<uLong>(cells.size()), 6);
    packed.resize(size);
    Bytes out(scene.begin(), scene.begin() + cell_data_offset);
    write_u32(out, cell_data_length_offset, static_cast<std::uint32_t>(packed.size()));
    out.insert(out.end(), packed.begin(), packed.end());
    out.resize(out.size() + 4);
    reseal(out);
    return out;
}

Bytes uncompressed_cells(const Bytes& scene) {
    const std::uint32_t packed = read_u32(scene, cell_data_length_offset);
    const std::size_t cells = static_cast<std::size_t>(scene[12] | scene[13] << 8) *
                              static_cast<std::size_t>(scene[14] | scene[15] << 8);
    Bytes out(cells * bytes_per_cell);
    uLongf size = static_cast<uLongf>(out.size());
    EXPECT_EQ(uncompress(out.data(), &size, scene.data() + cell_data_offset, packed), Z_OK);
    return out;
}

std::string refusal(const Bytes& bytes) {
    const DecodedScene decoded = decode_scene(bytes);
    EXPECT_FALSE(decoded.world);
    return decoded.error;
}

TEST_F(SceneFormat, RoundTripIsExact) {
    const World world = varied_world();
    const DecodedScene decoded = decode_scene(encode_scene(world));
    ASSERT_TRUE(decoded.world) << decoded.error;
    EXPECT_EQ(*decoded.world, world);
    // The sign of zero survives: temperatures are kept as their bits.
    EXPECT_TRUE(std::signbit(decoded.world->cells[1].temp));

    // The largest world, and the smallest.
    for (const sf::Vector2i size : {sf::Vector2i(576, 288), sf::Vector2i(1, 1)}) {
        const World edge = varied_world(size);
        const DecodedScene back = decode_scene(encode_scene(edge));
        ASSERT_TRUE(back.world) << back.error;
        EXPECT_EQ(*back.world, edge);
    }
}

// With the catalogue full, every one of its 255 materials is written by name and read back as
// itself, and a cloner that has taken the last of them keeps it.
TEST_F(SceneFormat, AFullCatalogueRoundTrips) {
    const Catalogue full = built_in_like_catalogue(material_capacity);
    ASSERT_EQ(full.count, material_capacity);
    World world = varied_world({17, 16});
    for (std::size_t k = 0; k < world.cells.size(); ++k) {
        Particle& p = world.cells[k];
        p.material = static_cast<M>(k % material_capacity);
        p.state = initial_state(full, p.material);
        p.temp = 20.0f;
    }
    const MaterialID last = static_cast<M>(material_capacity - 1);
    std::size_t cloner_copy = material_capacity - 1;
    while (full.traits.data[cloner_copy].state_use != StateUse::Cloned) {
        --cloner_copy;
    }
    ASSERT_GE(cloner_copy, builtin_catalogue()->count);
    world.cells[0].material = static_cast<M>(cloner_copy);
    world.cells[0].state = static_cast<std::uint8_t>(static_cast<unsigned>(last) + 1);
    const Bytes bytes = encode_scene(world, full);
    const DecodedScene decoded = decode_scene(bytes, full);
    ASSERT_TRUE(decoded.world) << decoded.error;
    EXPECT_EQ(*decoded.world, world);
    EXPECT_EQ(full.find(full.name(last)), last);
    // The built-in catalogue knows none of the copies.
    const DecodedScene unknown = decode_scene(bytes);
    EXPECT_FALSE(unknown.world);
    EXPECT_NE(unknown.error.find("a material this Siltbox does not know: 'rock-b'"),
              std::string::npos)
        << unknown.error;
}

TEST_F(SceneFormat, SameWorldSameBytes) {
    EXPECT_EQ(encode_scene(varied_world()), encode_scene(varied_world()));
    // A moved flag is not part of the world.
    World moved = varied_world();
    moved.cells[3].moved = true;
    EXPECT_EQ(encode_scene(moved), encode_scene(varied_world()));
    // Anything that is part of it changes the bytes.
    World warmer = varied_world();
    warmer.cells[3].temp = std::nextafter(warmer.cells[3].temp, 1e9f);
    EXPECT_NE(encode_scene(warmer), encode_scene(varied_world()));
    World later = varied_world();
    later.random_state.used += 1;
    EXPECT_NE(encode_scene(later), encode_scene(varied_world()));
}

// Two runs of 100 steps with a save and a load between them end where 200 straight steps end,
// down to the engine's state.
TEST_F(SceneFormat, ALoadedWorldGoesOnExactly) {
    const auto start = [](ParticleSimulation& sim) {
        gen.seed(7);
        sim.brush_at_cell(9, {32, 4}, M::Sand);
        sim.brush_at_cell(7, {10, 2}, M::Water);
        sim.brush_at_cell(5, {50, 28}, M::Lava);
        sim.brush_at_cell(3, {50, 20}, M::Ice);
        // And what keeps a state from step to step: fire ageing, wood burning, a cloner's
        // material.
        sim.brush_at_cell(5, {20, 29}, M::Wood);
        sim.brush_at_cell(1, {20, 26}, M::Fire);
        sim.brush_at_cell(1, {40, 10}, M::Cloner);
        sim.brush_at_cell(1, {40, 9}, M::Salt);
    };
    ParticleSimulation straight({64, 32});
    start(straight);
    for (int k = 0; k < 200; ++k) {
        straight.update();
    }
    const Bytes expected = encode_scene(capture_world(straight, gen));

    ParticleSimulation first({64, 32});
    start(first);
    for (int k = 0; k < 100; ++k) {
        first.update();
    }
    const Bytes halfway = encode_scene(capture_world(first, gen));
    gen.seed(12345);  // whatever the engine did meanwhile is replaced by the file's state
    DecodedScene decoded = decode_scene(halfway);
    ASSERT_TRUE(decoded.world) << decoded.error;
    ParticleSimulation resumed({3, 3});
    restore_world(std::move(*decoded.world), resumed, gen);
    EXPECT_EQ(resumed.get_step_count(), 100u);
    for (int k = 0; k < 100; ++k) {
        resumed.update();
    }
    EXPECT_EQ(encode_scene(capture_world(resumed, gen)), expected);
    EXPECT_EQ(resumed.get_step_count(), 200u);
}

// The count saturates rather than wrapping: a world at the largest count opens, runs and saves
// with that count, and one a step short of it gets there and stays.
TEST_F(SceneFormat, TheStepCountStopsAtItsLargestValue) {
    constexpr std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
    for (const std::uint64_t count : {largest - 1, largest}) {
        World world = varied_world();
        world.step_count = count;
        DecodedScene decoded = decode_scene(encode_scene(world));
        ASSERT_TRUE(decoded.world) << decoded.error;
        ParticleSimulation sim({3, 3});
        restore_world(std::move(*decoded.world), sim, gen);
        EXPECT_EQ(sim.get_step_count(), count);
        sim.update();
        EXPECT_EQ(sim.get_step_count(), largest);
        sim.update();
        EXPECT_EQ(sim.get_step_count(), largest);
        const DecodedScene saved = decode_scene(encode_scene(capture_world(sim, gen)));
        ASSERT_TRUE(saved.world) << saved.error;
        EXPECT_EQ(saved.world->step_count, largest);
    }
}

TEST_F(SceneFormat, EveryTruncationIsRefused) {
    const Bytes scene = encode_scene(varied_world({3, 2}));
    for (std::size_t size = 0; size < scene.size(); ++size) {
        const Bytes cut(scene.begin(), scene.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_NE(refusal(cut), "") << size;
    }
    EXPECT_EQ(refusal(Bytes{}), "the file is empty");
    EXPECT_NE(refusal(Bytes(scene.begin(), scene.begin() + 100)).find("cut short"),
              std::string::npos);
}

TEST_F(SceneFormat, EveryFlippedByteIsRefused) {
    const Bytes scene = encode_scene(varied_world({3, 2}));
    for (std::size_t at = 0; at < scene.size(); ++at) {
        for (const std::uint8_t flip : {0x01, 0x80, 0xFF}) {
            Bytes damaged = scene;
            damaged[at] ^= flip;
            EXPECT_NE(refusal(damaged), "") << at << " ^ " << int(flip);
        }
    }
}

TEST_F(SceneFormat, BadHeadersAreRefusedWithTheirReason) {
    const Bytes scene = encode_scene(varied_world());
    struct Case {
        const char* name;
        void (*edit)(Bytes&);
        const char* reason;
    };
    const Case cases[] = {
        {"wrong magic", [](Bytes& b) { b[1] = 'X'; }, "not a Siltbox scene"},
        {"text",
         [](Bytes& b) {
             b.assign({'h', 'e', 'l', 'l', 'o', '\n'});
         },
         "not a Siltbox scene"},
        {"newer version",
         [](Bytes& b) {
             write_u16(b, 8, 5);
             reseal(b);
         },
         "made by a newer Siltbox: format version 5.0, and this one reads version 4"},
        {"version 0",
         [](Bytes& b) {
             write_u16(b, 8, 0);
             reseal(b);
         },
         "format version 0.0 is not one"},
        {"bad checksum", [](Bytes& b) { b.back() ^= 1; }, "checksum does not match"},
        {"no columns",
         [](Bytes& b) {
             write_u16(b, 12, 0);
             reseal(b);
         },
         "a world of 0 by 5 cells is outside the limits"},
        {"too many rows",
         [](Bytes& b) {
             write_u16(b, 14, 289);
             reseal(b);
         },
         "a world of 7 by 289 cells"},
        {"engine past its block",
         [](Bytes& b) {
             write_u32(b, 24, 625);
             reseal(b);
         },
         "random engine's position 625"},
        {"engine all zeros",
         [](Bytes& b) {
             std::fill(b.begin() + 28, b.begin() + 2524, 0);
             reseal(b);
         },
         "the random engine's state is degenerate: the top bit of its first word and all its "
         "other words are zero"},
        // The twist never reads the lower 31 bits of the first word: not all zeros, and still
        // nothing but zeros once the block is made anew.
        {"engine with only the unread bits set",
         [](Bytes& b) {
             std::fill(b.begin() + 28, b.begin() + 2524, 0);
             write_u32(b, 28, 0x7FFFFFFFu);
             reseal(b);
         },
         "state is degenerate"},
        {"cell data longer than the file",
         [](Bytes& b) {
             write_u32(b, cell_data_length_offset, read_u32(b, cell_data_length_offset) + 1);
             reseal(b);
         },
         "the cell data runs past the end of the file: its length is "},
        {"no cell data",
         [](Bytes& b) {
             write_u32(b, cell_data_length_offset, 0);
             reseal(b);
         },
         "the cell data's length is 0, and it must be at least 1"},
        {"stray bytes in version 1.0",
         [](Bytes& b) {
             b.insert(b.end() - 4, 3, 0);
             reseal(b);
         },
         "3 stray bytes follow the cell data"},
        {"one stray byte",
         [](Bytes& b) {
             b.insert(b.end() - 4, 1, 0);
             reseal(b);
         },
         "1 stray byte follows the cell data"},
        {"one byte", [](Bytes& b) { b.resize(1); },
         "the file is cut short: 1 byte, and a scene has at least 2533"},
        // The version is read before the length is judged, as soon as its field is whole.
        {"newer version in 10 bytes",
         [](Bytes& b) {
             write_u16(b, 8, 5);
             b.resize(10);
         },
         "made by a newer Siltbox: format version 5, and this one reads version 4"},
        {"newer version in 11 bytes",
         [](Bytes& b) {
             write_u16(b, 8, 5);
             b.resize(11);
         },
         "made by a newer Siltbox: format version 5, and"},
        {"newer version in 12 bytes",
         [](Bytes& b) {
             write_u16(b, 8, 5);
             b.resize(12);
         },
         "format version 5.0, and"},
        {"version 1 in 11 bytes", [](Bytes& b) { b.resize(11); },
         "the file is cut short: 11 bytes"},
        {"version 1 in 9 bytes", [](Bytes& b) { b.resize(9); }, "the file is cut short: 9 bytes"},
        {"damaged compressed data",
         [](Bytes& b) {
             b[cell_data_offset + 5] ^= 0x55;
             reseal(b);
         },
         "compressed cell data"},
    };
    for (const Case& c : cases) {
        Bytes bytes = scene;
        c.edit(bytes);
        const std::string reason = refusal(bytes);
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
    }
}

TEST_F(SceneFormat, ALaterMinorVersionIsReadAndItsAdditionsSkipped) {
    Bytes bytes = encode_scene(varied_world());
    write_u16(bytes, 10, 3);
    bytes.insert(bytes.end() - 4, {1, 2, 3, 4, 5});
    reseal(bytes);
    const DecodedScene decoded = decode_scene(bytes);
    ASSERT_TRUE(decoded.world) << decoded.error;
    EXPECT_EQ(*decoded.world, varied_world());
}

// A version 2 file made from its parts: the header of a world of one row, the material table's
// bytes as given, the cell data's length and bytes, any additions, and the checksum.
Bytes assemble(std::size_t columns, std::uint16_t minor, const Bytes& table, const Bytes& packed,
               const Bytes& additions = {}) {
    Bytes out = encode_scene(varied_world({1, 1}));
    out.resize(2524);
    write_u16(out, 10, minor);
    write_u16(out, 12, static_cast<std::uint16_t>(columns));
    write_u16(out, 14, 1);
    out.insert(out.end(), table.begin(), table.end());
    out.resize(out.size() + 4);
    write_u32(out, out.size() - 4, static_cast<std::uint32_t>(packed.size()));
    out.insert(out.end(), packed.begin(), packed.end());
    out.insert(out.end(), additions.begin(), additions.end());
    out.resize(out.size() + 4);
    reseal(out);
    return out;
}

Bytes table_of(const std::vector<std::string>& names) {
    Bytes table{static_cast<std::uint8_t>(names.size())};
    for (const std::string& name : names) {
        table.push_back(static_cast<std::uint8_t>(name.size()));
        table.insert(table.end(), name.begin(), name.end());
    }
    return table;
}

// The uncompressed cells of a row whose cells hold these numbers of the table, at 20 degrees,
// in state 0.
Bytes row_cells(const Bytes& numbers) {
    const std::size_t count = numbers.size();
    Bytes cells(count * bytes_per_cell, 0);
    std::copy(numbers.begin(), numbers.end(), cells.begin());
    std::uint32_t twenty = 0;
    const float temp = 20.0f;
    std::memcpy(&twenty, &temp, sizeof twenty);
    for (std::size_t k = 0; k < count; ++k) {
        write_u32(cells, count + 4 * k, twenty);
    }
    return cells;
}

Bytes compressed(const Bytes& cells) {
    uLongf size = compressBound(static_cast<uLong>(cells.size()));
    Bytes packed(size);
    compress2(packed.data(), &size, cells.data(), static_cast<uLong>(cells.size()), 6);
    packed.resize(size);
    return packed;
}

// `cells` as a zlib stream that needs the preset dictionary `dictionary` to be read.
Bytes compressed_with_dictionary(const Bytes& cells, const std::string& dictionary) {
    z_stream stream{};
    deflateInit(&stream, 6);
    deflateSetDictionary(&stream, reinterpret_cast<const Bytef*>(dictionary.data()),
                         static_cast<uInt>(dictionary.size()));
    Bytes packed(deflateBound(&stream, static_cast<uLong>(cells.size())));
    stream.next_in = const_cast<Bytef*>(cells.data());
    stream.avail_in = static_cast<uInt>(cells.size());
    stream.next_out = packed.data();
    stream.avail_out = static_cast<uInt>(packed.size());
    deflate(&stream, Z_FINISH);
    packed.resize(packed.size() - stream.avail_out);
    deflateEnd(&stream);
    return packed;
}

Bytes cut_and_resealed(Bytes bytes, std::size_t body) {
    bytes.resize(body + 4);
    reseal(bytes);
    return bytes;
}

// The rules the format page settles for the material table and the cell data's length, each as
// a file made from its parts: refused with the reason given, or read as the materials given.
TEST_F(SceneFormat, TheMaterialTableAndTheCellDataFollowThePage) {
    const Bytes three = row_cells({0, 1, 0});
    const Bytes good = assemble(3, 0, table_of({"sand", "water"}), compressed(three));
    const std::size_t length_at = 2524 + table_of({"sand", "water"}).size();
    struct Case {
        const char* rule;
        Bytes file;
        std::vector<M> read;  // the row's materials when the file is read
        std::string reason;   // when it is refused
    };
    const std::vector<Case> cases = {
        {"a table need not hold air, nor every material", good, {M::Sand, M::Water, M::Sand}, ""},
        {"two entries may name the same material",
         assemble(3, 0, table_of({"water", "water"}), compressed(row_cells({1, 0, 1}))),
         {M::Water, M::Water, M::Water},
         ""},
        {"names compare as exact bytes: case",
         assemble(3, 0, table_of({"Sand"}), compressed(row_cells({0, 0, 0}))),
         {},
         "it holds a material this Siltbox does not know: 'Sand'"},
        {"names compare as exact bytes: a trailing space",
         assemble(3, 0, table_of({"sand "}), compressed(row_cells({0, 0, 0}))),
         {},
         "it holds a material this Siltbox does not know: 'sand '"},
        {"names compare as exact bytes: the overlay's spelling",
         assemble(3, 0, table_of({"molten glass"}), compressed(row_cells({0, 0, 0}))),
         {},
         "it holds a material this Siltbox does not know: 'molten glass'"},
        // A refused name is shown as the README says names from outside are: escaped where it
        // would not show as itself, U+202E and the other invisible characters included.
        {"a bad name is shown escaped",
         assemble(3, 0,
                  table_of({"\xE2\x80\xAE"
                            "erif"}),
                  compressed(three)),
         {},
         "it holds a material this Siltbox does not know: '\\342\\200\\256erif'"},
        {"a bad name is shown escaped: controls",
         assemble(3, 0, table_of({"sand", "fi\nre\\\xFF"}), compressed(three)),
         {},
         "it holds a material this Siltbox does not know: 'fi\\nre\\\\\\377'"},
        {"an empty table",
         assemble(3, 0, table_of({}), compressed(three)),
         {},
         "the material table is empty"},
        {"an empty name",
         assemble(3, 0, table_of({"sand", ""}), compressed(three)),
         {},
         "material 1's name in the material table is 0 bytes long"},
        {"a name of 33 bytes",
         assemble(3, 0, table_of({std::string(33, 'a')}), compressed(three)),
         {},
         "material 0's name in the material table is 33 bytes long"},
        {"a table that runs into the checksum",
         cut_and_resealed(good, 2524 + 1 + 1 + 4 + 1 + 3),
         {},
         "material 1's name in the material table runs past the end of the file"},
        {"a table that leaves no room for the cell data's length",
         cut_and_resealed(good, length_at),
         {},
         "the cell data's length runs past the end of the file"},
        {"a file cut inside the cell data's length",
         cut_and_resealed(good, length_at + 2),
         {},
         "the cell data's length runs past the end of the file"},
        {"a file cut after the cell data's length",
         cut_and_resealed(good, length_at + 4),
         {},
         "the cell data runs past the end of the file: its length is " +
             std::to_string(read_u32(good, length_at)) + ", and the file has 0 bytes for it"},
        {"a length of 0",
         assemble(3, 0, table_of({"sand", "water"}), {}, {1, 2, 3}),
         {},
         "the cell data's length is 0, and it must be at least 1"},
        {"a length of 0 with a later minor version",
         assemble(3, 1, table_of({"sand", "water"}), {}, {1, 2, 3}),
         {},
         "the cell data's length is 0, and it must be at least 1"},
        {"additions after the cells of a later minor version",
         assemble(3, 1, table_of({"sand", "water"}), compressed(three), {1, 2, 3}),
         {M::Sand, M::Water, M::Sand},
         ""},
        {"a zlib stream that asks for a preset dictionary",
         assemble(3, 0, table_of({"sand", "water"}), compressed_with_dictionary(three, "sand")),
         {},
         "the compressed cell data asks for a preset dictionary, and a scene has none"},
        // The smallest 2.0 file: a table of one three-letter name and one byte of cell data.
        {"a 2.0 file one byte short of the smallest",
         cut_and_resealed(good, 2533),
         {},
         "the file is cut short: 2537 bytes, and a scene of version 2 has at least 2538"},
        {"the smallest 2.0 file",
         assemble(1, 0, table_of({"air"}), {0x78}),
         {},
         "the compressed cell data is cut short"},
    };
    for (const Case& c : cases) {
        const DecodedScene decoded = decode_scene(c.file);
        if (c.reason.empty()) {
            ASSERT_TRUE(decoded.world) << c.rule << ": " << decoded.error;
            std::vector<M> read;
            for (const Particle& cell : decoded.world->cells) {
                read.push_back(cell.material);
            }
            EXPECT_EQ(read, c.read) << c.rule;
        } else {
            EXPECT_FALSE(decoded.world) << c.rule;
            EXPECT_EQ(decoded.error, c.reason) << c.rule;
        }
    }
    EXPECT_EQ(assemble(1, 0, table_of({"air"}), {0x78}).size(), 2538u);
}

TEST_F(SceneFormat, CellDataOfTheWrongLengthIsRefused) {
    const Bytes scene = encode_scene(varied_world());
    Bytes cells = uncompressed_cells(scene);
    Bytes shorter(cells.begin(), cells.end() - 1);
    EXPECT_NE(refusal(with_cell_data(scene, shorter)).find("not 350"), std::string::npos);
    Bytes longer = cells;
    longer.push_back(0);
    EXPECT_EQ(refusal(with_cell_data(scene, longer)), "the cell data holds 351 bytes, not 350");
    longer.resize(400);
    EXPECT_EQ(refusal(with_cell_data(scene, longer)),
              "the cell data holds more than the 350 bytes of its world");
    // A stream cut anywhere is cut short, even inside the Adler-32 checksum that ends it, after
    // the last byte of the cells has come out.
    const Bytes whole = with_cell_data(scene, cells);
    const std::uint32_t whole_length = read_u32(whole, cell_data_length_offset);
    for (std::uint32_t cut = 1; cut <= 6; ++cut) {
        Bytes shortened(whole.begin(), whole.begin() + cell_data_offset + whole_length - cut);
        write_u32(shortened, cell_data_length_offset, whole_length - cut);
        shortened.resize(shortened.size() + 4);
        reseal(shortened);
        EXPECT_EQ(refusal(shortened), "the compressed cell data is cut short") << cut;
    }
    // The same cells compressed differently are the same world: any zlib stream is accepted.
    uLongf size = compressBound(static_cast<uLong>(cells.size()));
    Bytes packed(size);
    compress2(packed.data(), &size, cells.data(), static_cast<uLong>(cells.size()), 1);
    packed.resize(size);
    Bytes other(scene.begin(), scene.begin() + cell_data_offset);
    write_u32(other, cell_data_length_offset, static_cast<std::uint32_t>(size));
    other.insert(other.end(), packed.begin(), packed.end());
    other.resize(other.size() + 4);
    reseal(other);
    const DecodedScene decoded = decode_scene(other);
    ASSERT_TRUE(decoded.world) << decoded.error;
    EXPECT_EQ(*decoded.world, varied_world());
}

TEST_F(SceneFormat, BadCellsAreRefusedWithTheCell) {
    struct Case {
        MaterialID material;
        float temp;
        std::string reason;  // empty when the cell is good
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The first number past the file's table, which lists the whole catalogue.
    const std::size_t past = builtin_catalogue()->count;
    const Case cases[] = {
        {static_cast<M>(past), 20.0f,
         "cell (3, 1) holds material " + std::to_string(past) + ", and the last one is " +
             std::to_string(past - 1)},
        {static_cast<M>(255), 20.0f, "holds material 255"},
        {M::Water, nan, "cell (3, 1) has a temperature that is not a finite number"},
        {M::Water, inf, "not a finite number"},
        {M::Air, -inf, "not a finite number"},
        {M::Sand, 5005.0f, ""},
        {M::Sand, 5005.5f, "cell (3, 1) has a temperature of 5005.5, outside -278 to 5005"},
        {M::Sand, -278.0f, ""},
        {M::Sand, -278.5f, "outside -278 to 5005"},
        {M::Steam, 5015.0f, ""},
        {M::Steam, 5015.5f, "outside -278 to 5015"},
        {M::Ice, -288.0f, ""},
        {M::Ice, -288.5f, "outside -288 to 5005"},
        {M::Water, 5010.0f, ""},
        {M::Lava, 5010.0f, ""},
        {M::Rock, -283.0f, ""},
        // One step of a float past the bounds: enough digits to tell them from the bounds.
        {M::Sand, std::nextafter(-278.0f, -300.0f), "a temperature of -278.00003, outside -278 to"},
        {M::Steam, std::nextafter(5015.0f, 6000.0f),
         "a temperature of 5015.0005, outside -278 to 5015"},
    };
    for (const Case& c : cases) {
        World world = varied_world();
        Particle& cell = world.cells[1 * 7 + 3];
        cell.material = c.material;
        cell.state = 0;
        cell.temp = c.temp;
        const DecodedScene decoded = decode_scene(encode_scene(world));
        if (c.reason.empty()) {
            EXPECT_TRUE(decoded.world) << decoded.error;
        } else {
            EXPECT_FALSE(decoded.world);
            EXPECT_NE(decoded.error.find(c.reason), std::string::npos) << decoded.error;
        }
    }
}

// A small file that claims the largest sizes a header can hold fails on its header, without
// asking the heap for the cells it claims.
TEST_F(SceneFormat, HugeClaimsFailAtOnceWithoutAllocating) {
    Bytes scene = encode_scene(varied_world({1, 1}));
    write_u16(scene, 12, 65535);
    write_u16(scene, 14, 65535);
    write_u32(scene, cell_data_length_offset, 0xFFFFFFFFu);
    reseal(scene);
    const std::size_t before = allocated_bytes;
    const DecodedScene decoded = decode_scene(scene);
    const std::size_t used = allocated_bytes - before;
    EXPECT_FALSE(decoded.world);
    EXPECT_NE(decoded.error.find("65535 by 65535"), std::string::npos) << decoded.error;
    EXPECT_LT(used, 4096u);

    // Within the limits but with a length field past the file: refused before inflating.
    write_u16(scene, 12, 576);
    write_u16(scene, 14, 288);
    reseal(scene);
    const std::size_t again = allocated_bytes;
    EXPECT_EQ(refusal(scene),
              "the cell data runs past the end of the file: its length is 4294967295, and the "
              "file has " +
                  std::to_string(scene.size() - cell_data_offset - 4) + " bytes for it");
    EXPECT_LT(allocated_bytes - again, 4096u);
}

// The temperature ranges are what the catalogue's phase changes make of the step's clamp: each
// change carries a particle 5 degrees past a range it may already sit at the end of.
TEST_F(SceneFormat, TemperatureRangesFollowFromTheCatalogue) {
    constexpr std::size_t count = static_cast<std::size_t>(M::COUNT);
    std::array<float, count> lowest;
    std::array<float, count> highest;
    lowest.fill(-278.0f);
    highest.fill(5005.0f);
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t from = 0; from < count; ++from) {
            const Material& m = builtin_catalogue()->material(static_cast<M>(from));
            const std::size_t up = static_cast<std::size_t>(m.state_change_high_new);
            const std::size_t down = static_cast<std::size_t>(m.state_change_low_new);
            if (up != from && highest[from] + 5.0f > highest[up]) {
                highest[up] = highest[from] + 5.0f;
                changed = true;
            }
            if (down != from && lowest[from] - 5.0f < lowest[down]) {
                lowest[down] = lowest[from] - 5.0f;
                changed = true;
            }
        }
    }
    for (std::size_t k = 0; k < count; ++k) {
        const TemperatureRange range = allowed_temperatures(static_cast<M>(k));
        EXPECT_EQ(range.lowest, lowest[k]) << k;
        EXPECT_EQ(range.highest, highest[k]) << k;
    }
}

// Whatever a good file holds, the step keeps it a world that saves to a good file: every material
// at both ends of its range, next to each other and alone, run for a while.
TEST_F(SceneFormat, SteppingAGoodWorldKeepsItSavable) {
    constexpr int count = static_cast<int>(M::COUNT);
    for (const bool hot : {true, false}) {
        ParticleSimulation sim({2 * count, 8});
        gen.seed(hot ? 1 : 2);
        const auto extreme = [hot](int material) {
            const TemperatureRange range = allowed_temperatures(static_cast<M>(material));
            return hot ? range.highest : range.lowest;
        };
        for (int k = 1; k < count; ++k) {
            place(sim, 2 * k, 3, static_cast<M>(k), extreme(k));  // alone
            // Beside another material in the row.
            place(sim, 2 * k, 6, static_cast<M>(k), extreme(k));
            place(sim, 2 * k + 1, 6, static_cast<M>(count - k), extreme(count - k));
        }
        for (int step = 0; step < 20; ++step) {
            sim.update();
            const DecodedScene decoded = decode_scene(encode_scene(capture_world(sim, gen)));
            ASSERT_TRUE(decoded.world)
                << (hot ? "hot" : "cold") << " step " << step << ": " << decoded.error;
        }
    }
}

// What a cell's state may be follows from its material, and a cloner's names a material of the
// file's own table; a file naming a material this program does not know is refused with its name.
TEST_F(SceneFormat, StatesAndTheMaterialTableAreChecked) {
    struct Case {
        MaterialID material;
        std::uint8_t state;
        const char* reason;  // empty when the cell is good
        Rules rules = Rules::Classic;
    };
    const auto cloned = [](M m) { return static_cast<std::uint8_t>(static_cast<unsigned>(m) + 1); };
    const auto sap = [](unsigned units) { return static_cast<std::uint8_t>(units << sap_shift); };
    const Case cases[] = {
        {M::Fire, builtin_catalogue()->traits_of(M::Fire).lifetime, ""},
        {M::Fire, 1, ""},
        {M::Fire, 0, "cell (3, 1) has a state of 0, which no step gives fire"},
        {M::Fire, static_cast<std::uint8_t>(builtin_catalogue()->traits_of(M::Fire).lifetime + 1),
         "fire"},
        {M::Wood, 0, ""},
        {M::Wood, builtin_catalogue()->traits_of(M::Wood).burn_steps, ""},
        {M::Wood, static_cast<std::uint8_t>(builtin_catalogue()->traits_of(M::Wood).burn_steps + 1),
         "wood"},
        {M::Sand, 1, "which no step gives sand"},
        {M::Cloner, 0, ""},
        {M::Cloner, cloned(M::Sand), ""},
        {M::Cloner, cloned(M::Drain), "which no step gives cloner"},
        {M::Cloner, cloned(M::Cloner), "which no step gives cloner"},
        {M::Cloner, cloned(M::Air), "which no step gives cloner"},
        // A material one past the table's last.
        {M::Cloner, cloned(static_cast<M>(builtin_catalogue()->count)),
         "which no step gives cloner"},
        // Sap, in a growing plant that does not burn, is the natural rules' alone.
        {M::Plant, sap(1), "", Rules::Natural},
        {M::Plant, sap(builtin_catalogue()->traits_of(M::Plant).sap_per_drink), "", Rules::Natural},
        {M::Plant, sap(1), "which no step gives plant"},
        {M::Plant, static_cast<std::uint8_t>(sap(1) | 1), "plant", Rules::Natural},
    };
    for (const Case& c : cases) {
        World world = varied_world();
        world.rules = c.rules;
        Particle& cell = world.cells[1 * 7 + 3];
        cell.material = c.material;
        cell.state = c.state;
        cell.temp = 20.0f;
        const DecodedScene decoded = decode_scene(encode_scene(world));
        if (std::string(c.reason).empty()) {
            ASSERT_TRUE(decoded.world) << decoded.error;
            EXPECT_EQ(decoded.world->cells[1 * 7 + 3].state, c.state);
        } else {
            EXPECT_FALSE(decoded.world)
                << builtin_catalogue()->name(c.material) << " " << int{c.state};
            EXPECT_NE(decoded.error.find(c.reason), std::string::npos) << decoded.error;
        }
    }

    // The table maps the file's numbers, a cloner's material among them: a file whose table lists
    // sand and water the other way round holds the same world.
    World world = varied_world();
    world.cells[0].material = M::Cloner;
    world.cells[0].state = cloned(M::Water);
    world.cells[1].material = M::Sand;
    world.cells[1].state = 0;
    Bytes scene = encode_scene(world);
    const std::size_t table = 2524 + 1;
    const auto entry = [&](M m) {
        std::size_t at = table;
        for (std::size_t k = 0; k < static_cast<std::size_t>(m); ++k) {
            at += 1 + scene[at];
        }
        return at;
    };
    // "sand" and "rock" have the same length: swap the two names, and every number of each.
    std::copy_n("rock", 4, scene.begin() + static_cast<std::ptrdiff_t>(entry(M::Sand)) + 1);
    Bytes cells = uncompressed_cells(scene);
    const std::size_t count = world.cells.size();
    for (std::size_t k = 0; k < count; ++k) {
        if (cells[k] == static_cast<std::uint8_t>(M::Sand)) {
            cells[k] = static_cast<std::uint8_t>(M::Rock);
        } else if (cells[k] == static_cast<std::uint8_t>(M::Rock)) {
            cells[k] = static_cast<std::uint8_t>(M::Sand);
        }
    }
    std::copy_n("sand", 4, scene.begin() + static_cast<std::ptrdiff_t>(entry(M::Rock)) + 1);
    const DecodedScene swapped = decode_scene(with_cell_data(scene, cells));
    ASSERT_TRUE(swapped.world) << swapped.error;
    EXPECT_EQ(*swapped.world, world);

    // A name this program does not know.
    Bytes unknown = encode_scene(world);
    std::copy_n("wxyz", 4, unknown.begin() + static_cast<std::ptrdiff_t>(entry(M::Sand)) + 1);
    reseal(unknown);
    EXPECT_EQ(refusal(unknown), "it holds a material this Siltbox does not know: 'wxyz'");
}

// A world of the classic materials alone, which a 1.0 file can hold.
World classic_world() {
    World world = varied_world();
    for (std::size_t k = 0; k < world.cells.size(); ++k) {
        world.cells[k].material = static_cast<M>(k % classic_material_count);
        world.cells[k].state = 0;
    }
    return world;
}

// The 1.0 layout of a world this program wrote, with `cells` for its cell data: no table of
// names, and nine bytes a cell, as there is no state plane.
Bytes version_one(const Bytes& current, const Bytes& cells) {
    Bytes old(current.begin(), current.begin() + 2524 + 4);
    write_u16(old, 8, 1);
    uLongf size = compressBound(static_cast<uLong>(cells.size()));
    Bytes packed(size);
    compress2(packed.data(), &size, cells.data(), static_cast<uLong>(cells.size()), 6);
    write_u32(old, 2524, static_cast<std::uint32_t>(size));
    old.insert(old.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(size));
    old.resize(old.size() + 4);
    reseal(old);
    return old;
}

Bytes version_one_cells(const Bytes& current) {
    Bytes cells = uncompressed_cells(current);
    cells.resize(cells.size() / bytes_per_cell * 9);
    return cells;
}

// Files of version 1.0, written before the table of names and the state plane, open as they did.
TEST_F(SceneFormat, VersionOneFilesStillOpen) {
    const World world = classic_world();
    const Bytes current = encode_scene(world);
    Bytes cells = version_one_cells(current);
    const DecodedScene decoded = decode_scene(version_one(current, cells));
    ASSERT_TRUE(decoded.world) << decoded.error;
    EXPECT_EQ(*decoded.world, world);
    // In 1.0 the numbers were the nine of that time: 9 was never a material.
    cells[3] = 9;
    EXPECT_NE(refusal(version_one(current, cells)).find("holds material 9, and the last one is 8"),
              std::string::npos);
}

// A 1.0 file has no state plane, so every cell of it is in state 0, whatever a classic
// material's state may come to mean; where 0 is no state its material can have, the file is
// refused for that, without reading a plane that is not there.
TEST_F(SceneFormat, VersionOneCellsAreInStateZero) {
    Catalogue catalogue = make_builtin_catalogue();
    catalogue.traits[M::Water].state_use = StateUse::Burning;
    catalogue.traits[M::Water].burn_steps = 3;
    catalogue.traits[M::Sand].state_use = StateUse::Life;
    catalogue.traits[M::Sand].lifetime = 3;

    World world = classic_world();
    for (Particle& cell : world.cells) {
        cell.material = cell.material == M::Sand ? M::Rock : cell.material;
    }
    Bytes current = encode_scene(world, catalogue);
    const DecodedScene decoded =
        decode_scene(version_one(current, version_one_cells(current)), catalogue);
    ASSERT_TRUE(decoded.world) << decoded.error;
    EXPECT_EQ(*decoded.world, world);  // states 0, as the world saved

    current = encode_scene(classic_world(), catalogue);
    const DecodedScene refused =
        decode_scene(version_one(current, version_one_cells(current)), catalogue);
    EXPECT_FALSE(refused.world);
    EXPECT_EQ(refused.error, "cell (3, 0) has a state of 0, which no step gives sand");
}

// A 3.0 file, written before the natural rules had a seed, velocities and air, is the 2.0 bytes
// of its cells with the rules byte after the material table. It opens under its rules with seed
// 0, every particle at rest and the air at rest, and saves again as 4.0. A classic world stays a
// 2.0 file, and no rules byte is read from one.
TEST_F(SceneFormat, AVersionThreeFileOpensWithSeedZeroAndItsAirAtRest) {
    const World classic = varied_world();
    World natural = classic;
    natural.rules = Rules::Natural;
    const Bytes classic_bytes = encode_scene(classic);
    EXPECT_EQ(classic_bytes[8] | classic_bytes[9] << 8, 2);
    Bytes three = classic_bytes;
    three.insert(three.begin() + static_cast<std::ptrdiff_t>(cell_data_length_offset), 1);
    write_u16(three, 8, 3);
    reseal(three);

    const DecodedScene back = decode_scene(three);
    ASSERT_TRUE(back.world) << back.error;
    EXPECT_EQ(*back.world, natural);
    EXPECT_EQ(back.world->rules, Rules::Natural);
    EXPECT_EQ(back.world->seed, 0u);
    EXPECT_EQ(back.world->air.cells(), AirField(classic.size).cells());
    EXPECT_TRUE(back.world->air.at_rest());
    const Bytes saved = encode_scene(*back.world);
    EXPECT_EQ(saved[8] | saved[9] << 8, 4);
    const DecodedScene classic_back = decode_scene(classic_bytes);
    ASSERT_TRUE(classic_back.world) << classic_back.error;
    EXPECT_EQ(classic_back.world->rules, Rules::Classic);

    // A 3.0 file may name the classic rules too; a rules byte beyond the known ones is refused.
    Bytes as_classic = three;
    as_classic[cell_data_length_offset] = 0;
    reseal(as_classic);
    const DecodedScene read_classic = decode_scene(as_classic);
    ASSERT_TRUE(read_classic.world) << read_classic.error;
    EXPECT_EQ(read_classic.world->rules, Rules::Classic);
    Bytes unknown = three;
    unknown[cell_data_length_offset] = 2;
    reseal(unknown);
    EXPECT_EQ(refusal(unknown), "its rules byte 2 names no rules this Siltbox knows");
    // Cut right after the table, the rules byte is missing.
    Bytes cut(three.begin(), three.begin() + static_cast<std::ptrdiff_t>(cell_data_length_offset));
    cut.resize(std::max<std::size_t>(cut.size() + 4, 2533));
    reseal(cut);
    EXPECT_NE(refusal(cut), "");
}

}  // namespace
