#include "persistence/exact_inflate.hpp"

#include <zlib.h>

std::string bytes_text(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

std::string stray_text(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " stray byte follows" : " stray bytes follow");
}

// Inflates exactly `expected` bytes from a zlib stream that must end with its last byte, or says
// why not. The output buffer is the only allocation, and its size comes from the checked header:
// one byte more than expected, so that a stream that holds too much shows it by filling that byte
// rather than being mistaken for one cut short.
std::string inflate_exactly(const std::uint8_t* data, std::size_t size,
                            std::vector<std::uint8_t>& out, std::size_t expected,
                            const std::string& what) {
    out.assign(expected + 1, 0);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        return "the decompressor could not start";
    }
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = inflate(&stream, Z_FINISH);
    const std::size_t produced = out.size() - stream.avail_out;
    const std::size_t left_in = stream.avail_in;
    const std::string message = stream.msg != nullptr ? stream.msg : "";
    inflateEnd(&stream);
    out.resize(expected);
    if (status == Z_STREAM_END) {
        if (produced != expected) {
            return "the " + what + " data holds " + bytes_text(produced) + ", not " +
                   std::to_string(expected);
        }
        if (left_in != 0) {
            return stray_text(left_in) + " the compressed " + what + " data";
        }
        return "";
    }
    if (status == Z_NEED_DICT) {
        return "the compressed " + what +
               " data asks for a preset dictionary, and a scene has none";
    }
    if (status == Z_DATA_ERROR) {
        return "the compressed " + what + " data is damaged" +
               (message.empty() ? std::string() : " (" + message + ")");
    }
    if (produced > expected) {
        return "the " + what + " data holds more than the " + bytes_text(expected) +
               " of its world";
    }
    // Every byte of the input read and the stream not finished: cut inside its data or inside
    // the checksum that closes it.
    return "the compressed " + what + " data is cut short";
}
