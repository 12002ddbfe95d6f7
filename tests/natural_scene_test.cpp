// Version 4.0 scene files, a natural world's: its seed, each particle's velocity and the air
// over it, laid out as docs/scene-format.md says; every value of them checked on reading; and a
// save of a world in motion that goes on exactly as the world would have.
#include "persistence/scene_format.hpp"
#include "sand/particle_simulation.hpp"
#include "support/catalogue.hpp"
#include "support/probe.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using M = MaterialID;
using Bytes = std::vector<std::uint8_t>;

class NaturalScene : public CatalogueTest {};

std::size_t table_size() {
    const Catalogue& catalogue = *builtin_catalogue();
    std::size_t size = 1;
    for (std::size_t m = 0; m < catalogue.count; ++m) {
        size += 1 + std::strlen(catalogue.name(static_cast<MaterialID>(m)));
    }
    return size;
}
// Where the fields after the material table lie in a file this program writes.
const std::size_t rules_offset = 2524 + table_size();
const std::size_t seed_offset = rules_offset + 1;
const std::size_t cell_length_offset = seed_offset + 8;

std::uint32_t read_u32(const Bytes& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        value |= static_cast<std::uint32_t>(bytes[at + k]) << (8 * k);
    }
    return value;
}
void write_u32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t k = 0; k < 4; ++k) {
        bytes[at + k] = static_cast<std::uint8_t>(value >> (8 * k));
    }
}
void reseal(Bytes& bytes) {
    const std::size_t checked = bytes.size() - 4;
    write_u32(bytes, checked,
              static_cast<std::uint32_t>(crc32(0L, bytes.data(), static_cast<uInt>(checked))));
}
Bytes inflated(const Bytes& bytes, std::size_t at, std::size_t length, std::size_t expected) {
    Bytes out(expected);
    uLongf size = static_cast<uLongf>(expected);
    EXPECT_EQ(uncompress(out.data(), &size, bytes.data() + at, static_cast<uLong>(length)), Z_OK);
    EXPECT_EQ(size, expected);
    return out;
}
Bytes deflated(const Bytes& plain) {
    uLongf size = compressBound(static_cast<uLong>(plain.size()));
    Bytes out(size);
    compress2(out.data(), &size, plain.data(), static_cast<uLong>(plain.size()), 6);
    out.resize(size);
    return out;
}

// Where the air's length and data lie: after the cell data.
std::size_t air_length_offset(const Bytes& bytes) {
    return cell_length_offset + 4 + read_u32(bytes, cell_length_offset);
}

// The file with its air data replaced by `air` compressed, resealed.
Bytes with_air(const Bytes& scene, const Bytes& air) {
    const std::size_t at = air_length_offset(scene);
    Bytes out(scene.begin(), scene.begin() + static_cast<std::ptrdiff_t>(at) + 4);
    const Bytes packed = deflated(air);
    write_u32(out, at, static_cast<std::uint32_t>(packed.size()));
    out.insert(out.end(), packed.begin(), packed.end());
    out.resize(out.size() + 4);
    reseal(out);
    return out;
}

// A natural world of 9 by 6 cells (3 by 2 air cells, the last column and row of them over part
// of a block) with a seed of every byte, particles moving every way and air that moves.
World moving_world() {
    ParticleSimulation sim({9, 6});
    sim.set_rules(Rules::Natural);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 9; ++x) {
            place(sim, x, y,
                  (x + y) % 3 == 0   ? M::Water
                  : (x + y) % 3 == 1 ? M::Sand
                                     : M::Steam,
                  (x + y) % 3 == 2 ? 110.0f : 20.0f);
            Particle& cell = ParticleSimulationProbe::cell(sim, x, y);
            cell.velocity_x = static_cast<std::int8_t>(x * 29 - 128);
            cell.velocity_y = static_cast<std::int8_t>(127 - y * 51);
        }
    }
    sim.set_seed(0x0123456789abcdefull);
    AirField air = sim.get_air();
    for (std::size_t k = 0; k < air.cells(); ++k) {
        air.pressure[k] = 1.5f * static_cast<float>(k) - 2.0f;
        air.flow_x[k] = k == 0 ? -0.0f : 0.125f * static_cast<float>(k);
        air.flow_y[k] = -3.0f + static_cast<float>(k);
    }
    sim.set_air(std::move(air));
    return capture_world(sim, gen);
}

std::string refusal(const Bytes& bytes) {
    const DecodedScene decoded = decode_scene(bytes);
    EXPECT_FALSE(decoded.world);
    return decoded.error;
}

TEST_F(NaturalScene, ANaturalWorldIsVersionFourWithItsSeedVelocitiesAndAir) {
    const World world = moving_world();
    const Bytes bytes = encode_scene(world);
    EXPECT_EQ(bytes[8] | bytes[9] << 8, 4);
    EXPECT_EQ(bytes[10] | bytes[11] << 8, 0);
    EXPECT_EQ(bytes[rules_offset], 1);
    for (std::size_t k = 0; k < 8; ++k) {
        EXPECT_EQ(bytes[seed_offset + k], static_cast<std::uint8_t>(world.seed >> (8 * k)));
    }
    // Twelve bytes a cell: after the 2.0 planes, every velocity across, then every one down.
    const std::size_t count = world.cells.size();
    const Bytes cells =
        inflated(bytes, cell_length_offset + 4, read_u32(bytes, cell_length_offset), 12 * count);
    for (std::size_t k = 0; k < count; ++k) {
        EXPECT_EQ(static_cast<std::int8_t>(cells[10 * count + k]), world.cells[k].velocity_x);
        EXPECT_EQ(static_cast<std::int8_t>(cells[11 * count + k]), world.cells[k].velocity_y);
    }
    // The air: every pressure, then every flow across, then every flow down, each f32 whole.
    const std::size_t air_at = air_length_offset(bytes);
    const std::size_t air_cells = 3 * 2;
    ASSERT_EQ(world.air.cells(), air_cells);
    const Bytes air = inflated(bytes, air_at + 4, read_u32(bytes, air_at), 12 * air_cells);
    EXPECT_EQ(air_at + 4 + read_u32(bytes, air_at) + 4, bytes.size());
    for (std::size_t k = 0; k < air_cells; ++k) {
        const std::vector<float>* fields[] = {&world.air.pressure, &world.air.flow_x,
                                              &world.air.flow_y};
        for (std::size_t f = 0; f < 3; ++f) {
            std::uint32_t bits = 0;
            std::memcpy(&bits, &(*fields[f])[k], 4);
            EXPECT_EQ(read_u32(air, f * 4 * air_cells + 4 * k), bits) << f << " " << k;
        }
    }
    const DecodedScene back = decode_scene(bytes);
    ASSERT_TRUE(back.world) << back.error;
    EXPECT_TRUE(*back.world == world);
    EXPECT_EQ(encode_scene(*back.world), bytes);
    // A world whose air has no cells holds air at rest: saved, it is air at rest over the world.
    World still = world;
    still.air = AirField();
    const DecodedScene rest = decode_scene(encode_scene(still));
    ASSERT_TRUE(rest.world) << rest.error;
    EXPECT_EQ(rest.world->air.cells(), air_cells);
    EXPECT_TRUE(rest.world->air.at_rest());
}

TEST_F(NaturalScene, BadSeedVelocityAndAirFieldsAreRefusedWithTheirReason) {
    const Bytes scene = encode_scene(moving_world());
    const std::size_t air_at = air_length_offset(scene);
    const std::size_t air_cells = 6;
    const Bytes air = inflated(scene, air_at + 4, read_u32(scene, air_at), 12 * air_cells);
    const auto air_with = [&](std::size_t field, std::size_t k, float value) {
        Bytes edited = air;
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        write_u32(edited, field * 4 * air_cells + 4 * k, bits);
        return with_air(scene, edited);
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        Bytes bytes;
        const char* reason;
    };
    Bytes classic = scene;
    classic[rules_offset] = 0;
    reseal(classic);
    Bytes no_air = scene;
    write_u32(no_air, air_at, 0);
    reseal(no_air);
    Bytes long_air = scene;
    write_u32(long_air, air_at, read_u32(scene, air_at) + 1);
    reseal(long_air);
    Bytes stray = scene;
    stray.insert(stray.end() - 4, 2, 0);
    reseal(stray);
    Bytes damaged = scene;
    damaged[air_at + 6] ^= 0x55;
    reseal(damaged);
    Bytes short_air = air;
    short_air.pop_back();
    const Case cases[] = {
        {"classic rules in version 4", classic, "names the classic rules, and a file of version 4"},
        {"no air data", no_air, "the air data's length is 0, and it must be at least 1"},
        {"air data past the end", long_air, "the air data runs past the end of the file"},
        {"stray bytes after the air", stray, "2 stray bytes follow the air data"},
        {"damaged air", damaged, "the compressed air data"},
        {"too little air", with_air(scene, short_air), "the air data holds 71 bytes, not 72"},
        {"a pressure not a number", air_with(0, 4, nan),
         "air cell (1, 1) has a pressure of not a number"},
        {"an infinite flow", air_with(1, 0, -inf),
         "air cell (0, 0) has a flow across of -inf, outside -1000000 to 1000000"},
        {"a flow past the limit", air_with(2, 5, 1.0e6f * 1.0001f),
         "air cell (2, 1) has a flow down of 1.0001e+06, outside -1000000 to 1000000"},
    };
    for (const Case& c : cases) {
        const std::string reason = refusal(c.bytes);
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
    }
    // The limit itself and the least of numbers are good values.
    const DecodedScene edge = decode_scene(air_with(0, 1, -1.0e6f));
    EXPECT_TRUE(edge.world) << edge.error;
    const DecodedScene tiny =
        decode_scene(air_with(1, 2, std::numeric_limits<float>::denorm_min()));
    EXPECT_TRUE(tiny.world) << tiny.error;
}

// Every cut and every flipped byte of a 4.0 file is refused, never read as a world, whichever
// field it falls in.
TEST_F(NaturalScene, EveryTruncationAndFlippedByteIsRefused) {
    const Bytes scene = encode_scene(moving_world());
    for (std::size_t size = 0; size < scene.size(); ++size) {
        const Bytes cut(scene.begin(), scene.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_NE(refusal(cut), "") << size;
    }
    for (std::size_t at = 0; at < scene.size(); ++at) {
        Bytes flipped = scene;
        flipped[at] ^= 0x10;
        EXPECT_FALSE(decode_scene(flipped).world) << at;
    }
    // Resealed, a seed cut off by a short table is refused for itself.
    Bytes cut(scene.begin(), scene.begin() + static_cast<std::ptrdiff_t>(seed_offset) + 3);
    cut.resize(cut.size() + 4);
    reseal(cut);
    EXPECT_NE(refusal(cut), "");
}

// 100 steps, a save and 100 more steps from the file give the file of 200 straight steps, byte
// for byte, for a world whose particles move and whose air is not at rest.
TEST_F(NaturalScene, ASavedWorldInMotionGoesOnAsTheWorldWould) {
    ParticleSimulation straight({1, 1});
    gen.seed(77);
    World start = moving_world();
    start.step_count = 0;
    start.random_state = gen.get_state();
    restore_world(start, straight, gen);
    for (int s = 0; s < 100; ++s) {
        straight.update();
    }
    const Bytes halfway = encode_scene(capture_world(straight, gen));
    for (int s = 0; s < 100; ++s) {
        straight.update();
    }
    const Bytes whole = encode_scene(capture_world(straight, gen));

    gen.seed(1);  // whatever the engine held, the file's state is what goes on
    const DecodedScene loaded = decode_scene(halfway);
    ASSERT_TRUE(loaded.world) << loaded.error;
    ParticleSimulation resumed({1, 1});
    restore_world(*loaded.world, resumed, gen);
    for (int s = 0; s < 100; ++s) {
        resumed.update();
    }
    EXPECT_EQ(encode_scene(capture_world(resumed, gen)), whole);
}

}  // namespace
