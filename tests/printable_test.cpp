// Names from outside as the terminal and the window show them: controls and broken UTF-8
// escaped, everything printable kept, and UTF-8 decoded for drawing.
#include "text/printable.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Printable, EscapesWhatWouldActOnATerminalAndKeepsTheRest) {
    struct Case {
        std::string raw;
        std::string shown;
    };
    const Case cases[] = {
        {"plain-name_1.silt", "plain-name_1.silt"},
        {"with space.silt", "with space.silt"},
        {"caf\xC3\xA9.silt", "caf\xC3\xA9.silt"},            // é
        {"\xE6\xB2\x99.silt", "\xE6\xB2\x99.silt"},          // 沙
        {"\xF0\x9F\x8F\x96.silt", "\xF0\x9F\x8F\x96.silt"},  // a four-byte character
        {"\xC2\xA0nbsp", "\xC2\xA0nbsp"},                    // U+00A0, the first after C1
        {"bad\033[31mred.silt", "bad\\033[31mred.silt"},     // a colour escape
        {"two\nlines", "two\\nlines"},
        {"a\tb\rc\ad\be\vf\fg", "a\\tb\\rc\\ad\\be\\vf\\fg"},
        {std::string("nul\0x", 5), "nul\\000x"},
        {"del\x7F", "del\\177"},
        {"back\\slash", "back\\\\slash"},  // never mistaken for an escape
        {"csi\xC2\x9B"
         "31m",
         "csi\\302\\23331m"},                             // the C1 control CSI
        {"latin1 caf\xE9.silt", "latin1 caf\\351.silt"},  // not UTF-8
        {"cut \xE6\xB2", "cut \\346\\262"},               // a character cut short
        {"overlong \xC0\xAF", "overlong \\300\\257"},
        {"surrogate \xED\xA0\x80", "surrogate \\355\\240\\200"},
        {"past the end \xF4\x90\x80\x80", "past the end \\364\\220\\200\\200"},
        {"stray \x80", "stray \\200"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(printable(c.raw), c.shown) << c.shown;
    }
}

TEST(Printable, DrawnTextDecodesUtf8) {
    const sf::String text = drawn_text("caf\xC3\xA9 \xE6\xB2\x99");
    ASSERT_EQ(text.getSize(), 6u);
    EXPECT_EQ(text[3], sf::Uint32(0xE9));
    EXPECT_EQ(text[5], sf::Uint32(0x6C99));
}

}  // namespace
