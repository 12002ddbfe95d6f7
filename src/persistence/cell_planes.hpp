#pragma once

#include "sand/particles.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A world's cells as planes, each one kind of byte of every cell in turn: all the materials, then
// the temperatures' bits, the colours' channels and, last, the states. Neighbouring cells mostly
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

    std::size_t bytes_per_cell() const { return states ? 10 : 9; }
};

// The planes of `cells`, bytes_per_cell() bytes for each. The moved flag is not kept: a world
// read back starts a step anyway.
std::vector<std::uint8_t> cells_to_planes(const std::vector<Particle>& cells, PlaneLayout layout);

// The `count` cells that `planes` (count * bytes_per_cell() bytes) hold, none of them moved. Each
// material is the number stored, unchecked: a scene file's numbers still have to go through its
// table of names.
std::vector<Particle> planes_to_cells(const std::uint8_t* planes, std::size_t count,
                                      PlaneLayout layout);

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
