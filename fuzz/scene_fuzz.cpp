// Feeds arbitrary bytes to the scene reader and aborts, so that libFuzzer reports the input, when
// the reader crashes, accepts a file without a world or refuses one without a reason, or when a
// world it accepts does not save and load again as itself.
//
// Accepted files need not come back byte for byte: any zlib stream of the right cells is a good
// file (another zlib or level compresses differently), and a later minor version may carry data
// this version skips. What must hold is that the saved form is a fixed point: it loads as the
// same world and saves again to exactly the same bytes. A small accepted world also runs a few
// steps and must still save to a file that loads.
//
// Nearly every mutation breaks the checksum, which would keep the fuzzer at the door; so each
// input is tried once as it is and once with its last four bytes made the right checksum.
#include "persistence/scene_format.hpp"
#include "sand/particle_simulation.hpp"
#include "sand/particles.hpp"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Steps are run only on worlds this small, to keep the fuzzer fast.
constexpr int max_stepped_cells = 64 * 64;
constexpr int steps_per_world = 3;

void fail(const char* what) {
    std::fprintf(stderr, "scene_fuzz: %s\n", what);
    std::abort();
}

void check(const std::uint8_t* data, std::size_t size) {
    DecodedScene decoded = decode_scene(data, size);
    if (!decoded.world) {
        if (decoded.error.empty()) {
            fail("refused without a reason");
        }
        return;
    }
    if (!decoded.error.empty()) {
        fail("accepted with a reason to refuse");
    }
    const World& world = *decoded.world;
    const Bytes saved = encode_scene(world);
    const DecodedScene again = decode_scene(saved);
    if (!again.world || *again.world != world) {
        fail("a saved world does not load as itself");
    }
    if (encode_scene(*again.world) != saved) {
        fail("a saved world does not save again to the same bytes");
    }
    if (world.size.x * world.size.y <= max_stepped_cells) {
        ParticleSimulation sim({1, 1});
        restore_world(world, sim, gen);
        for (int step = 0; step < steps_per_world; ++step) {
            sim.update();
        }
        const DecodedScene stepped = decode_scene(encode_scene(capture_world(sim, gen)));
        if (!stepped.world) {
            std::fprintf(stderr, "scene_fuzz: %s\n", stepped.error.c_str());
            fail("a world that was loaded and stepped saves to a file that does not load");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    register_material_behaviors();
    register_materials();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    check(data, size);
    if (size >= 4) {
        Bytes sealed(data, data + size);
        const std::size_t checked = size - 4;
        const uLong crc = crc32(0L, sealed.data(), static_cast<uInt>(checked));
        for (std::size_t k = 0; k < 4; ++k) {
            sealed[checked + k] = static_cast<std::uint8_t>(crc >> (8 * k));
        }
        check(sealed.data(), sealed.size());
    }
    return 0;
}
