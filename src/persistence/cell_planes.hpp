#pragma once

#include "air/air_field.hpp"
#include "platform/values.hpp"
#include "sand/particles.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A world's cells as planes, each one kind of byte of every cell in turn: all the materials, then
// the temperatures' bits, the colours' channels, the states and, in a natural world's layout, the
// velocities across and down. Neighbouring cells mostly
// share a material and have close temperatures, so each plane holds long runs that zlib shrinks
// far better than whole cells one after another; the colours' random shades are what remains.
// Undo history keeps its worlds this way, and scene files store theirs so.

// Where a temperature's four bytes (its bits, lowest first) and a colour's four channels (red,
// green, blue, alpha) lie within their planes.
enum class FieldBytes {
    // Each byte of the field in a plane of its own: undo history's layout, the smaller once
    // compressed, as the temperatures' slowly changing high bytes make runs of their own.
    Apart,
    // A cell's four bytes side by side, the next cell's after them: the layout of scene files.
    Together,
};

struct PlaneLayout {
    FieldBytes field_bytes;
    // Without a state plane every cell reads back in state 0, as in a version 1 scene file.
    bool states;
    // With them, two planes more after the states: each cell's velocity_x, then each cell's
    // velocity_y, a signed byte each. Without them every cell reads back at rest.
    bool velocities = false;

    std::size_t bytes_per_cell() const { return (states ? 10 : 9) + (velocities ? 2 : 0); }
};

// The planes of `cells`, bytes_per_cell() bytes for each. The moved flag is not kept: a world
// read back starts a step anyway.
std::vector<std::uint8_t> cells_to_planes(const std::vector<Particle>& cells, PlaneLayout layout);

// The `count` cells that `planes` (count * bytes_per_cell() bytes) hold, none of them moved. Each
// material is the number stored, unchecked: a scene file's numbers still have to go through its
// table of names.
std::vector<Particle> planes_to_cells(const std::uint8_t* planes, std::size_t count,
                                      PlaneLayout layout);

// The air over a world as planes: every air cell's pressure, then every flow_x, then every flow_y,
// each an f32's four bytes laid out as `field_bytes` says, 12 bytes an air cell.
constexpr std::size_t air_bytes_per_cell = 12;
std::vector<std::uint8_t> air_to_planes(const AirField& air, FieldBytes field_bytes);
// The air over a world of `world_size` that `planes` (air_bytes_per_cell bytes for each of its
// cells) holds, its values unchecked.
AirField planes_to_air(const std::uint8_t* planes, sf::Vector2i world_size, FieldBytes field_bytes);

// `planes` compressed by zlib at `level`. With a buffer of compressBound's size the only failure
// left to zlib is memory, and that throws std::bad_alloc.
std::vector<std::uint8_t> compress_planes(const std::vector<std::uint8_t>& planes, int level);

// A run of planes that zlib compresses with one strategy: `planes` of them, with Z_DEFAULT_STRATEGY
// or Z_RLE, say.
struct PlaneRun {
    std::size_t planes;
    int strategy;
};

// `planes`, planes of `count` bytes each, compressed by zlib at `level` as one stream, each run of
// them (in order, covering them all) with its own strategy. As compress_planes, only memory can
// make it fail.
std::vector<std::uint8_t> compress_planes(const std::vector<std::uint8_t>& planes,
                                          std::size_t count, int level,
                                          const std::vector<PlaneRun>& runs);

// Unpacks what compress_planes made into `planes`, which holds as many bytes as were packed.
// Returns why not when zlib refuses `packed` or it unpacks to another length: a damaged record,
// whose bytes must never be read as cells.
std::optional<std::string> uncompress_planes(const std::vector<std::uint8_t>& packed,
                                             std::vector<std::uint8_t>& planes);
