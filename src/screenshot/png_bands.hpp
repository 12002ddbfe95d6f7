#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// A picture of any size written as a PNG file a band of rows at a time: only one band of its
// pixels is held at once, however large the window it comes from (a 16000 by 9000 window's
// picture alone takes 576 MB).

// At most this much of a picture's pixels is held at a time: a 4K window's picture is one band.
constexpr std::size_t screenshot_band_bytes = std::size_t{32} << 20;

struct BandedPicture {
    unsigned width = 0;
    unsigned height = 0;
    // How many rows `read` gives at most at a time: what the writer holds.
    unsigned rows_per_band = 0;
    // Fills `pixels` with `rows` rows of 8-bit RGBA from row `first` on, top first, `width` * 4
    // bytes a row; false when they cannot be had.
    std::function<bool(unsigned first, unsigned rows, std::uint8_t* pixels)> read;
};

// How many rows of `width` pixels a band of `band_bytes` holds: at least one.
unsigned band_rows(unsigned width, std::size_t band_bytes);

// Writes `picture` as a PNG to the descriptor `fd`, reading it a band at a time. Nothing, or why it
// could not: "File too large" and the like from a failed write, or what libpng or the picture's
// reading said.
std::string write_png_bands(int fd, const BandedPicture& picture);
