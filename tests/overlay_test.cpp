/*
 * Holds the overlay's wording to the letter, spaces and line ends included, by passing plain
 * values to the compose functions and comparing whole strings. Tables of cases drive the general
 * and cell blocks, while the player's block is checked on variants copied from one base value. One
 * test replaces the global C++ locale for a moment, and has to put it back before it asserts.
 */
#include "overlay/overlay.hpp"
#include "overlay/player_overlay.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct GeneralCase {
    // Brings its own line end: a lone "\n" leaves the first line empty, so the block has five
    // lines whether paused or not.
    std::string paused_info;
    std::string identifier;
    // Written before playback_speed with a slash between, as in "FPS: 144/60"; the two differ in
    // every case, so swapped arguments would show.
    int fps;
    int playback_speed;
    std::size_t particle_count;
    std::string expected;
};

TEST(Overlay, GeneralBlockHasFiveLinesAndNoLineEndAfterTheCount) {
    static const std::vector<GeneralCase> cases = {
        {"\n", "powder", 59, 0, 1234,
         "\nselected element: powder\ndisplay mode: standard\nFPS: 59/0\nParticles: 1234"},
        {"paused\n", "water", 144, 60, 0,
         "paused\nselected element: water\ndisplay mode: standard\nFPS: 144/60\nParticles: 0"},
        {"\n", "air", 0, 135, 2048,
         "\nselected element: air\ndisplay mode: standard\nFPS: 0/135\nParticles: 2048"},
    };
    for (const GeneralCase& c : cases) {
        EXPECT_EQ(compose_general_info(c.paused_info, c.identifier, "standard", c.fps,
                                       c.playback_speed, c.particle_count),
                  c.expected);
    }
}

TEST(Overlay, CellBlockWritesTheTemperatureInTheGeneralFormat) {
    // Six significant digits, no trailing zeros: 123.4567 becomes 123.457, and 1000000, with seven
    // digits before the point, turns to 1e+06.
    static const std::vector<std::pair<float, std::string>> cases = {
        {20.0f, "20c\n"},         {21.5f, "21.5c\n"},   {123.4567f, "123.457c\n"},
        {1000000.0f, "1e+06c\n"}, {-3.25f, "-3.25c\n"}, {0.00001f, "1e-05c\n"},
        {-273.0f, "-273c\n"},     {5000.0f, "5000c\n"},
    };
    for (const auto& [temp, line] : cases) {
        const ParticleInformation info{true, "water", "liquid", temp};
        EXPECT_EQ(compose_particle_info(info), "water\nliquid\n" + line) << temp;
    }
}

TEST(Overlay, CellBlockIsEmptyWhenTheQueryFoundNoCell) {
    EXPECT_EQ(compose_particle_info(ParticleInformation{}), "");
    // Whatever the rest of the answer holds.
    EXPECT_EQ(compose_particle_info(ParticleInformation{false, "air", "solid", 20.0f}), "");
}

// Groups thousands with a comma and writes a decimal comma.
struct GroupingPunct : std::numpunct<char> {
    char do_thousands_sep() const override { return ','; }
    char do_decimal_point() const override { return ','; }
    // A byte of value 3, not the digit '3', whose character code would be taken as the group size;
    // the last size repeats for all higher groups.
    std::string do_grouping() const override { return "\3"; }
};

TEST(Overlay, NumbersIgnoreTheGlobalLocale) {
    // The locale owns the facet and deletes it, so the bare new does not leak.
    const std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new GroupingPunct));
    // Made after the switch, because a stream takes the global locale when constructed.
    std::ostringstream plain;
    plain << 1234 << ' ' << 21.5f;
    const std::string general = compose_general_info("\n", "rock", "standard", 1500, 0, 1234);
    const std::string cell =
        compose_particle_info(ParticleInformation{true, "rock", "solid", 1234.5f});
    // Put back before the assertions: a failing ASSERT_EQ leaves the test at once, and later tests
    // would inherit the commas.
    std::locale::global(previous);

    ASSERT_EQ(plain.str(), "1,234 21,5") << "the grouping locale did not take effect";
    EXPECT_EQ(general,
              "\nselected element: rock\ndisplay mode: standard\nFPS: 1500/0\nParticles: 1234");
    EXPECT_EQ(cell, "rock\nsolid\n1234.5c\n");
}

// The player's lines in words: the chosen material or tool, the brush and replace, the pace and
// the frame rate (paused, one step a frame, a frame limit), the count in the singular and with the
// heat view.
TEST(PlayerOverlay, SaysInWordsWhatIsChosenAndHowTheWorldRuns) {
    // Brush, replace and rate stay at their defaults, which the first expected text therefore
    // checks too.
    PlayerInfo running;
    running.chosen = "molten glass";
    running.fps = 480;
    running.particles = 1234;
    PlayerInfo paused = running;
    paused.paused = true;
    paused.round_brush = false;
    paused.brush_size = 12;
    paused.replace = true;
    paused.heat_view = true;
    paused.particles = 1;
    PlayerInfo limited = running;
    limited.chosen = "heat: +10 degrees a frame";
    // A rate of 0 reads as "1 step a frame", not "0 steps/s".
    limited.rate = 0;
    limited.fps = 59;
    limited.frame_limit = 60;
    limited.particles = 0;
    const std::pair<PlayerInfo, std::string> cases[] = {
        {running, "molten glass\nround brush 5, replace off\n60 steps/s, 480 fps\n1234 particles"},
        {paused,
         "molten glass\nsquare brush 12, replace on\npaused, 60 steps/s, 480 fps\n1 particle, "
         "heat view"},
        {limited,
         "heat: +10 degrees a frame\nround brush 5, replace off\n1 step a frame, 59 of 60 fps\n0 "
         "particles"},
    };
    for (const auto& [info, expected] : cases) {
        EXPECT_EQ(compose_player_info(info), expected);
    }
    // One decimal: 21.26 rounds to 21.3 and -5 keeps its zero. The literal is split before the C
    // because a hex escape would swallow it as another digit.
    EXPECT_EQ(compose_player_cell_info("salt water", 21.26f),
              "salt water\n21.3 \xc2\xb0"
              "C");
    EXPECT_EQ(compose_player_cell_info("ice", -5.0f),
              "ice\n-5.0 \xc2\xb0"
              "C");
}

}  // namespace
