/*
 * Encodes RGBA pixels as a PNG onto an open descriptor, pulling them through the picture's read
 * callback into one reused buffer. The entry point owns that buffer, the libpng structs and a
 * state object that the callbacks reach through libpng's io and error pointers. An error inside
 * libpng jumps back into the encoding function, which returns false, so the structs are released
 * in one place. The reason is then chosen from the read flag, the saved errno and libpng's
 * message, in that order.
 */
#include "screenshot/png_bands.hpp"

#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Where libpng's callbacks leave what went wrong, for the reason the caller gets.
struct WriteState {
    int fd = -1;
    int write_error = 0;
    char message[200] = "";
};

// Loops because write may take only part of the data: if 5000 of 8192 bytes go out, the next turn
// offers the remaining 3192.
void write_bytes(png_structp png, png_bytep data, png_size_t size) {
    WriteState& state = *static_cast<WriteState*>(png_get_io_ptr(png));
    while (size > 0) {
        const ssize_t written = ::write(state.fd, data, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            // Saved before png_error, which does not return here: it goes through note_error and
            // jumps away.
            state.write_error = errno;
            png_error(png, "write failed");
        }
        data += written;
        size -= static_cast<png_size_t>(written);
    }
}

// The file is flushed to the disk by its owner once it is whole.
void flush_nothing(png_structp) {}

void note_error(png_structp png, png_const_charp message) {
    WriteState& state = *static_cast<WriteState*>(png_get_error_ptr(png));
    // Copied, and cut at 199 characters, because it is read after the png struct is destroyed.
    std::snprintf(state.message, sizeof state.message, "%s", message);
    png_longjmp(png, 1);
}

void ignore_warning(png_structp, png_const_charp) {}

// The part that libpng may leave by longjmp: nothing in it has a destructor to skip.
// `band` holds `rows_per_band` rows; returns false with `state` saying why on failure.
bool encode(png_structp png, png_infop info, const BandedPicture& picture, std::uint8_t* band,
            unsigned rows_per_band, bool& read_failed) {
    // Zero on the first pass; note_error's jump comes back here with 1.
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const std::size_t stride = std::size_t{picture.width} * 4;
    // With 2500 rows and bands of 1000, the reads start at 0, 1000 and 2000, the last for 500
    // rows.
    for (unsigned first = 0; first < picture.height; first += rows_per_band) {
        const unsigned rows = std::min(rows_per_band, picture.height - first);
        if (!picture.read(first, rows, band)) {
            read_failed = true;
            return false;
        }
        for (unsigned row = 0; row < rows; ++row) {
            png_write_row(png, band + row * stride);
        }
    }
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

unsigned band_rows(unsigned width, std::size_t band_bytes) {
    // At least 1, so that a width of 0 does not divide by zero.
    const std::size_t stride = std::max<std::size_t>(std::size_t{width} * 4, 1);
    const std::size_t rows =
        std::clamp<std::size_t>(band_bytes / stride, 1, std::numeric_limits<unsigned>::max());
    return static_cast<unsigned>(rows);
}

std::string write_png_bands(int fd, const BandedPicture& picture) {
    if (picture.width == 0 || picture.height == 0) {
        return "the picture is empty";
    }
    // A count of 0 becomes 1, without which encode's loop would never advance.
    const unsigned rows_per_band = std::clamp(picture.rows_per_band, 1u, picture.height);
    std::vector<std::uint8_t> band(std::size_t{picture.width} * 4 * rows_per_band);

    WriteState state;
    state.fd = fd;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, note_error, ignore_warning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // Covers both failed allocations, as info stays null when png is.
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return "the PNG could not be made (out of memory)";
    }
    png_set_write_fn(png, &state, write_bytes, flush_nothing);
    bool read_failed = false;
    const bool written = encode(png, info, picture, band.data(), rows_per_band, read_failed);
    png_destroy_write_struct(&png, &info);
    if (written) {
        return "";
    }
    if (read_failed) {
        return "the picture could not be read back";
    }
    if (state.write_error != 0) {
        return std::strerror(state.write_error);
    }
    return std::string("the PNG could not be made (") + state.message + ")";
}
