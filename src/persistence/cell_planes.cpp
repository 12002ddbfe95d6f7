/*
 * Turns cells and air values into byte planes and back, and packs the planes with zlib. Writing
 * and reading derive their offsets from the same step calculation, and the planes record neither
 * layout nor count, so a reader must be given the ones they were written with. Packing is a single
 * call or one stream whose strategy changes between runs of planes; both give the zlib format that
 * the unpacking reads. Unpacking fills a buffer the caller has already sized, and its bytes may
 * become cells or air only once it reports no error.
 */
#include "persistence/cell_planes.hpp"

#include "sand/world.hpp"

#include <zlib.h>

#include <cstring>
#include <new>
#include <string>

namespace {

// The four-byte fields, the temperature and the colour, each fill four planes' worth; byte `b` of
// cell `k` lies `k * cell_step + b * byte_step` into its field's planes.
struct FieldSteps {
    std::size_t cell_step;
    std::size_t byte_step;
};

// With 100 cells, byte 2 of cell 5 lies at 5 * 1 + 2 * 100 = 205 when the bytes are apart, and at
// 5 * 4 + 2 * 1 = 22 when they are together.
FieldSteps field_steps(std::size_t count, PlaneLayout layout) {
    return layout.field_bytes == FieldBytes::Apart ? FieldSteps{1, count} : FieldSteps{4, 1};
}

}  // namespace

std::vector<std::uint8_t> cells_to_planes(const std::vector<Particle>& cells, PlaneLayout layout) {
    const std::size_t count = cells.size();
    std::vector<std::uint8_t> planes(count * layout.bytes_per_cell());
    const FieldSteps steps = field_steps(count, layout);
    std::uint8_t* const materials = planes.data();
    std::uint8_t* const temps = materials + count;
    // For 100 cells the temperatures start at byte 100, the colours at 500, the states at 900 and
    // the velocities at 1000, or at 900 when there is no state plane. planes_to_cells must step
    // through the same offsets.
    std::uint8_t* const colours = temps + 4 * count;
    std::uint8_t* const states = colours + 4 * count;
    std::uint8_t* const velocities = layout.states ? states + count : states;
    for (std::size_t k = 0; k < count; ++k) {
        const Particle& cell = cells[k];
        materials[k] = static_cast<std::uint8_t>(cell.material);
        const std::uint32_t bits = float_bits(cell.temp);
        const std::uint8_t channels[4] = {cell.color.r, cell.color.g, cell.color.b, cell.color.a};
        for (std::size_t b = 0; b < 4; ++b) {
            const std::size_t at = k * steps.cell_step + b * steps.byte_step;
            // Shifting takes the lowest byte first whatever the machine's own byte order, so the
            // planes come out the same everywhere.
            temps[at] = static_cast<std::uint8_t>(bits >> (8 * b));
            colours[at] = channels[b];
        }
        if (layout.states) {
            states[k] = cell.state;
        }
        if (layout.velocities) {
            // The cast keeps the byte's bits: a velocity of -3 is stored as 253, and the cast to a
            // signed byte in planes_to_cells makes it -3 again.
            velocities[k] = static_cast<std::uint8_t>(cell.velocity_x);
            velocities[count + k] = static_cast<std::uint8_t>(cell.velocity_y);
        }
    }
    return planes;
}

std::vector<Particle> planes_to_cells(const std::uint8_t* planes, std::size_t count,
                                      PlaneLayout layout) {
    std::vector<Particle> cells(count);
    const FieldSteps steps = field_steps(count, layout);
    const std::uint8_t* const materials = planes;
    const std::uint8_t* const temps = materials + count;
    const std::uint8_t* const colours = temps + 4 * count;
    const std::uint8_t* const states = colours + 4 * count;
    const std::uint8_t* const velocities = layout.states ? states + count : states;
    for (std::size_t k = 0; k < count; ++k) {
        Particle& cell = cells[k];
        cell.material = static_cast<MaterialID>(materials[k]);
        // Must start at zero for each cell, as the four bytes are OR-ed into it.
        std::uint32_t bits = 0;
        std::uint8_t channels[4];
        for (std::size_t b = 0; b < 4; ++b) {
            const std::size_t at = k * steps.cell_step + b * steps.byte_step;
            bits |= static_cast<std::uint32_t>(temps[at]) << (8 * b);
            channels[b] = colours[at];
        }
        // Copies the bit pattern rather than converting the number, so the temperature comes back
        // exactly, even a NaN.
        std::memcpy(&cell.temp, &bits, sizeof cell.temp);
        cell.color = sf::Color(channels[0], channels[1], channels[2], channels[3]);
        // Read only when there is one, so that a layout without it never reaches past its end.
        cell.state = layout.states ? states[k] : 0;
        cell.velocity_x = layout.velocities ? static_cast<std::int8_t>(velocities[k]) : 0;
        cell.velocity_y = layout.velocities ? static_cast<std::int8_t>(velocities[count + k]) : 0;
        cell.moved = false;
    }
    return cells;
}

std::vector<std::uint8_t> air_to_planes(const AirField& air, FieldBytes field_bytes) {
    const std::size_t count = air.cells();
    std::vector<std::uint8_t> planes(air_bytes_per_cell * count);
    // field_steps looks at field_bytes alone; the false for the states has no effect here.
    const FieldSteps steps = field_steps(count, PlaneLayout{field_bytes, false});
    const std::vector<float>* const fields[3] = {&air.pressure, &air.flow_x, &air.flow_y};
    for (std::size_t f = 0; f < 3; ++f) {
        // Each field takes 4 * count bytes in either arrangement: with 50 air cells the pressure
        // starts at 0, flow_x at 200 and flow_y at 400.
        std::uint8_t* const plane = planes.data() + f * 4 * count;
        for (std::size_t k = 0; k < count; ++k) {
            const std::uint32_t bits = float_bits((*fields[f])[k]);
            for (std::size_t b = 0; b < 4; ++b) {
                plane[k * steps.cell_step + b * steps.byte_step] =
                    static_cast<std::uint8_t>(bits >> (8 * b));
            }
        }
    }
    return planes;
}

AirField planes_to_air(const std::uint8_t* planes, sf::Vector2i world_size,
                       FieldBytes field_bytes) {
    AirField air(world_size);
    // The count comes from the field built for world_size, not from the planes, so they must hold
    // 12 bytes for each of its air cells or the loops read past their end.
    const std::size_t count = air.cells();
    const FieldSteps steps = field_steps(count, PlaneLayout{field_bytes, false});
    std::vector<float>* const fields[3] = {&air.pressure, &air.flow_x, &air.flow_y};
    for (std::size_t f = 0; f < 3; ++f) {
        const std::uint8_t* const plane = planes + f * 4 * count;
        for (std::size_t k = 0; k < count; ++k) {
            std::uint32_t bits = 0;
            for (std::size_t b = 0; b < 4; ++b) {
                bits |= static_cast<std::uint32_t>(plane[k * steps.cell_step + b * steps.byte_step])
                        << (8 * b);
            }
            std::memcpy(&(*fields[f])[k], &bits, sizeof(float));
        }
    }
    return air;
}

std::vector<std::uint8_t> compress_planes(const std::vector<std::uint8_t>& planes, int level) {
    // Goes in as the room available and comes back from compress2 as the length written, which the
    // resize below trims to.
    uLongf packed_size = compressBound(static_cast<uLong>(planes.size()));
    std::vector<std::uint8_t> packed(packed_size);
    if (compress2(packed.data(), &packed_size, planes.data(), static_cast<uLong>(planes.size()),
                  level) != Z_OK) {
        throw std::bad_alloc();
    }
    packed.resize(packed_size);
    return packed;
}

namespace {

// More room at the end of `packed` for zlib to write into.
void grow(z_stream& stream, std::vector<std::uint8_t>& packed) {
    // Taken before the resize, which changes the size it is worked out from and may move the
    // buffer, leaving next_out dangling until it is set again. A full buffer of 100 bytes becomes
    // 200 with 100 free. Doubling needs a buffer that is not empty.
    const std::size_t used = packed.size() - stream.avail_out;
    packed.resize(packed.size() * 2);
    stream.next_out = packed.data() + used;
    stream.avail_out = static_cast<uInt>(packed.size() - used);
}

// Feeds zlib until it has taken all of `stream`'s input (and, with Z_FINISH, ended the stream),
// growing `packed` whenever it runs out of room.
void deflate_all(z_stream& stream, std::vector<std::uint8_t>& packed, int flush) {
    for (;;) {
        const int result = deflate(&stream, flush);
        if (result == Z_STREAM_ERROR) {
            throw std::bad_alloc();
        }
        // Input used up is not enough to stop when finishing, since zlib may still hold output
        // back; only Z_STREAM_END says the checksum is written. Z_BUF_ERROR is no failure here: it
        // falls through to grow and another try.
        if (flush == Z_FINISH ? result == Z_STREAM_END
                              : stream.avail_in == 0 && stream.avail_out > 0) {
            return;
        }
        grow(stream, packed);
    }
}

// The stream's own memory, given back on every way out.
struct DeflateStream {
    // Zeroed, so that zlib uses its own allocator and deflateEnd finds no state to free if
    // deflateInit2 failed.
    z_stream stream{};
    ~DeflateStream() { deflateEnd(&stream); }
};

}  // namespace

std::vector<std::uint8_t> compress_planes(const std::vector<std::uint8_t>& planes,
                                          std::size_t count, int level,
                                          const std::vector<PlaneRun>& runs) {
    DeflateStream deflating;
    z_stream& stream = deflating.stream;
    // Starts with the first run's strategy, which is why the loop below skips deflateParams while
    // `first` is 0. `runs` must not be empty.
    if (deflateInit2(&stream, level, Z_DEFLATED, MAX_WBITS, 8, runs.front().strategy) != Z_OK) {
        throw std::bad_alloc();
    }
    // Room for all of it, and the few bytes each change of strategy adds to end a block.
    std::vector<std::uint8_t> packed(deflateBound(&stream, static_cast<uLong>(planes.size())) +
                                     16 * runs.size());
    stream.next_out = packed.data();
    stream.avail_out = static_cast<uInt>(packed.size());
    std::size_t first = 0;
    for (const PlaneRun& run : runs) {
        // Takes effect from here on, once what came before has been compressed as it was meant
        // to be, which may take more room.
        while (first > 0 && deflateParams(&stream, level, run.strategy) == Z_BUF_ERROR) {
            grow(stream, packed);
        }
        stream.next_in = const_cast<Bytef*>(planes.data() + first * count);
        stream.avail_in = static_cast<uInt>(run.planes * count);
        first += run.planes;
        // Finishes the stream at the run that reaches the end of the planes. With runs of 1, 9 and
        // 2 planes of 100 bytes, first * count goes 100, 1000, 1200, and the last equals the size.
        // Runs that fell short would leave the stream without its end.
        deflate_all(stream, packed, first * count == planes.size() ? Z_FINISH : Z_NO_FLUSH);
    }
    // total_out counts from the start of the stream, across every growth of the buffer.
    packed.resize(stream.total_out);
    return packed;
}

std::optional<std::string> uncompress_planes(const std::vector<std::uint8_t>& packed,
                                             std::vector<std::uint8_t>& planes) {
    // Holds the room offered before the call and the bytes produced after it, which the checks
    // below compare with the size expected.
    uLongf unpacked = static_cast<uLongf>(planes.size());
    const int result =
        uncompress(planes.data(), &unpacked, packed.data(), static_cast<uLong>(packed.size()));
    if (result == Z_BUF_ERROR && unpacked == planes.size()) {
        // Room for every byte expected and zlib still wanted more: there were more.
        return "more bytes than the " + std::to_string(planes.size()) + " kept";
    }
    if (result != Z_OK) {
        return std::string("zlib: ") + zError(result);
    }
    // zlib is content with a sound stream that is merely short, 900 bytes where 1200 are expected,
    // say; without this check the rest of `planes` would pass for cells.
    if (unpacked != planes.size()) {
        return "only " + std::to_string(unpacked) + " of the " + std::to_string(planes.size()) +
               " bytes kept";
    }
    return std::nullopt;
}
