#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A scene's compressed data, the cells and (in version 4) the air, read back to exactly the bytes
// its world takes, and the counts its messages name.

// "1 byte", "2 bytes".
std::string bytes_text(std::size_t count);

// "1 stray byte follows", "3 stray bytes follow".
std::string stray_text(std::size_t count);

// Inflates exactly `expected` bytes from a zlib stream that must end with its last byte into
// `out`, or says why not, naming the data as the `what` data ("the cell data", "the air data").
// The output buffer is the only allocation, and its size comes from the checked header: one byte
// more than expected, so that a stream that holds too much shows it by filling that byte rather
// than being mistaken for one cut short. Empty when the stream is good.
std::string inflate_exactly(const std::uint8_t* data, std::size_t size,
                            std::vector<std::uint8_t>& out, std::size_t expected,
                            const std::string& what = "cell");
