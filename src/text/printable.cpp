#include "text/printable.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace {

// Characters that show nothing, or that change how the text around them shows, so that a name
// holding one looks like another name: Unicode's default-ignorable characters (the bidirectional
// embeddings, overrides, isolates and marks, zero-width spaces and joiners, word joiners and
// invisible operators, variation selectors, the Hangul fillers, the byte order mark, tags), the
// other format characters, and the line and paragraph separators. Sorted first to last.
struct Span {
    char32_t first;
    char32_t last;
};
constexpr Span hidden_characters[] = {
    {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x0600, 0x0605},   {0x061C, 0x061C},
    {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},
    {0x115F, 0x1160},   {0x17B4, 0x17B5},   {0x180B, 0x180F},   {0x200B, 0x200F},
    {0x2028, 0x202E},   {0x2060, 0x206F},   {0x3164, 0x3164},   {0xFE00, 0xFE0F},
    {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFFB},   {0x110BD, 0x110BD},
    {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
    {0xE0000, 0xE0FFF},
};

bool hidden(char32_t c) {
    const Span* after =
        std::upper_bound(std::begin(hidden_characters), std::end(hidden_characters), c,
                         [](char32_t value, const Span& span) { return value < span.first; });
    return after != std::begin(hidden_characters) && c <= std::prev(after)->last;
}

// The character of a well-formed sequence of `length` bytes at `at`.
char32_t decoded(const std::string& text, std::size_t at, std::size_t length) {
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[at + k]); };
    const std::uint8_t lead_bits[] = {0, 0, 0x1F, 0x0F, 0x07};
    char32_t c = byte(0) & lead_bits[length];
    for (std::size_t k = 1; k < length; ++k) {
        c = (c << 6) | (byte(k) & 0x3F);
    }
    return c;
}

// The length of the well-formed UTF-8 sequence of a character from U+00A0 on that starts at
// `at`, or 0 when the bytes there are not one (a stray or overlong byte, a surrogate, a C1
// control, a sequence cut short).
std::size_t printable_sequence(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[at + k]); };
    const auto continuation = [&](std::size_t k) {
        return at + k < text.size() && (byte(k) & 0xC0) == 0x80;
    };
    const std::uint8_t lead = byte(0);
    std::size_t length = 0;
    std::uint8_t low = 0x80;  // the range of the second byte
    std::uint8_t high = 0xBF;
    if (lead == 0xC2) {
        length = 2;
        low = 0xA0;  // U+0080 to U+009F are the C1 controls
    } else if (lead >= 0xC3 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;   // not overlong
        high = lead == 0xED ? 0x9F : 0xBF;  // not a surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;   // not overlong
        high = lead == 0xF4 ? 0x8F : 0xBF;  // not past U+10FFFF
    } else {
        return 0;
    }
    if (!continuation(1) || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t k = 2; k < length; ++k) {
        if (!continuation(k)) {
            return 0;
        }
    }
    return length;
}

void append_octal(std::string& out, std::uint8_t byte) {
    out += '\\';
    out += static_cast<char>('0' + (byte >> 6));
    out += static_cast<char>('0' + ((byte >> 3) & 7));
    out += static_cast<char>('0' + (byte & 7));
}

}  // namespace

std::string printable(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        const std::uint8_t byte = static_cast<std::uint8_t>(c);
        if (byte >= 0x80) {
            const std::size_t length = printable_sequence(text, at);
            if (length == 0) {
                append_octal(out, byte);
                ++at;
            } else if (hidden(decoded(text, at, length))) {
                // Every byte of it, as a byte that is not UTF-8 would be.
                for (std::size_t k = 0; k < length; ++k) {
                    append_octal(out, static_cast<std::uint8_t>(text[at + k]));
                }
                at += length;
            } else {
                out.append(text, at, length);
                at += length;
            }
            continue;
        }
        ++at;
        switch (c) {
            case '\\':
                out += "\\\\";
                continue;
            case '\a':
                out += "\\a";
                continue;
            case '\b':
                out += "\\b";
                continue;
            case '\t':
                out += "\\t";
                continue;
            case '\n':
                out += "\\n";
                continue;
            case '\v':
                out += "\\v";
                continue;
            case '\f':
                out += "\\f";
                continue;
            case '\r':
                out += "\\r";
                continue;
            default:
                break;
        }
        if (byte < 0x20 || byte == 0x7F) {
            append_octal(out, byte);
        } else {
            out += c;
        }
    }
    return out;
}
