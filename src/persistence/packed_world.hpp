#pragma once

#include "platform/values.hpp"
#include "random/mt19937.hpp"
#include "rules/rules.hpp"
#include "sand/particle_simulation.hpp"
#include "sand/world.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A whole world kept in memory, its cells compressed: what undo history and the timeline's
// keyframes hold. The size, step count, engine, rules and seed stay as they are; the cells are
// planes (persistence/cell_planes.hpp), each byte of a temperature and a colour in a plane of its
// own, with a natural world's velocities in two planes more, and the air's values are planes of
// their own, both compressed by zlib at its fastest level.
struct PackedWorld {
    sf::Vector2i size;
    std::uint64_t step_count = 0;
    Mt19937::State engine;
    Rules rules = Rules::Classic;
    std::uint64_t seed = 0;
    std::vector<std::uint8_t> cells;
    // The air's planes, compressed: air without cells is packed as air at rest.
    std::vector<std::uint8_t> air;

    // Bytes on the heap besides the struct itself.
    std::size_t heap_bytes() const { return cells.capacity() + air.capacity(); }
};

// The world that `sim` and `engine` hold, packed.
PackedWorld pack(const ParticleSimulation& sim, const Mt19937::State& engine);
PackedWorld pack(const World& world);

// The world that `packed` holds, or, when its bytes are damaged (zlib refuses them, or they
// unpack to another length than its cells take), why not: "zlib: data error", for one.
struct UnpackedWorld {
    std::optional<World> world;
    std::string error;
};
UnpackedWorld unpack(const PackedWorld& packed);

// The bytes of the planes that packing or unpacking a world of `size` works in, besides its
// cells (its velocities and its air included): what a caller keeping its memory within a limit
// counts for a world being packed.
std::size_t planes_bytes(sf::Vector2i size);
