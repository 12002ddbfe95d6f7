// Names from outside as the terminal and the window show them: controls and broken UTF-8
// escaped, everything printable kept, and UTF-8 decoded for drawing.
#include "text/printable.hpp"
#include "text/drawn_text.hpp"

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
        // Characters that show nothing or reorder the text: every byte of each escaped, so that
        // U+202E "erif" never shows as "fire" and "fire" with a zero-width space is not "fire".
        {"\xE2\x80\xAE"
         "erif",
         "\\342\\200\\256erif"},                      // U+202E right-to-left override
        {"fire\xE2\x80\x8B", "fire\\342\\200\\213"},  // U+200B zero-width space
        {"\xE2\x80\x8F\xE2\x80\xAA", "\\342\\200\\217\\342\\200\\252"},    // U+200F, U+202A
        {"\xE2\x81\xA6x\xE2\x81\xA9", "\\342\\201\\246x\\342\\201\\251"},  // isolates
        {"\xE2\x80\x8D\xE2\x81\xA0", "\\342\\200\\215\\342\\201\\240"},    // ZWJ, word joiner
        {"\xEF\xBB\xBF"
         "bom",
         "\\357\\273\\277bom"},                              // U+FEFF
        {"soft\xC2\xADhyphen", "soft\\302\\255hyphen"},      // U+00AD
        {"line\xE2\x80\xA8sep", "line\\342\\200\\250sep"},   // U+2028
        {"vs\xEF\xB8\x8F", "vs\\357\\270\\217"},             // U+FE0F
        {"filler\xE3\x85\xA4", "filler\\343\\205\\244"},     // U+3164
        {"tag\xF3\xA0\x80\x81", "tag\\363\\240\\200\\201"},  // U+E0001
        // Their neighbours are ordinary characters and stay.
        {"\xE2\x80\x8A\xE2\x80\x90\xE2\x80\xAF",
         "\xE2\x80\x8A\xE2\x80\x90\xE2\x80\xAF"},                  // U+200A, U+2010, U+202F
        {"\xE2\x81\x9F\xEF\xB7\xBF", "\xE2\x81\x9F\xEF\xB7\xBF"},  // U+205F, U+FDFF
        {"e\xCC\x81", "e\xCC\x81"},                                // e and a combining acute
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
