#include "screenshot/screenshot.hpp"
#include "viewport/viewport.hpp"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/View.hpp>

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

namespace {

// std::tm counts years from 1900 and months from 0, so year 2026, month 12 is stored as 126 and
// 11.
std::tm moment(int year, int month, int day, int hour, int minute, int second) {
    std::tm when{};
    when.tm_year = year - 1900;
    when.tm_mon = month - 1;
    when.tm_mday = day;
    when.tm_hour = hour;
    when.tm_min = minute;
    when.tm_sec = second;
    return when;
}

std::set<std::string> files_in(const std::string& folder) {
    std::set<std::string> names;
    DIR* dir = opendir(folder.c_str());
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.insert(name);
        }
    }
    closedir(dir);
    return names;
}

class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/siltbox-screenshot-test-XXXXXX";
        // mkdtemp writes the generated name over the X's, so the pattern must be a writable array
        // and is copied to folder only afterwards.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        image.create(7, 3, sf::Color(10, 20, 30));
        // One differing pixel in the last corner of a 7 by 3 image makes a flipped or transposed
        // picture fail the comparison.
        image.setPixel(6, 2, sf::Color(200, 100, 0));
    }
    void TearDown() override {
        for (const std::string& name : files_in(folder)) {
            std::remove((folder + "/" + name).c_str());
        }
        // rmdir removes only an empty folder, so the files have to go first.
        rmdir(folder.c_str());
    }

    std::string folder;
    sf::Image image;
};

TEST_F(ScreenshotTest, WritesThePixelsAndNeverReplacesAFile) {
    const std::tm when = moment(2026, 12, 16, 5, 30, 0);
    // A file that already has the first name keeps its contents.
    const std::string taken = folder + "/siltbox-20261216-053000.png";
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the first save.
    std::ofstream(taken) << "mine";

    const ScreenshotResult first = save_screenshot(image, folder, when);
    ASSERT_TRUE(first.saved) << first.error;
    EXPECT_EQ(first.file, folder + "/siltbox-20261216-053000-2.png");
    const ScreenshotResult second = save_screenshot(image, folder, when);
    ASSERT_TRUE(second.saved) << second.error;
    EXPECT_EQ(second.file, folder + "/siltbox-20261216-053000-3.png");

    std::string kept;
    std::ifstream(taken) >> kept;
    EXPECT_EQ(kept, "mine");
    sf::Image back;
    ASSERT_TRUE(back.loadFromFile(second.file));
    ASSERT_EQ(back.getSize(), image.getSize());
    for (unsigned y = 0; y < 3; ++y) {
        for (unsigned x = 0; x < 7; ++x) {
            EXPECT_EQ(back.getPixel(x, y), image.getPixel(x, y));
        }
    }
    // Only the three files: nothing left over from writing them, and readable by others as any
    // file the user makes.
    EXPECT_EQ(files_in(folder).size(), 3u);
    struct stat info {};
    ASSERT_EQ(stat(second.file.c_str(), &info), 0);
    // umask can only be read by setting it, so it is put straight back. With a mask of 022 the
    // expected mode is 0644.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST_F(ScreenshotTest, AFailureSaysWhyAndLeavesNothingBehind) {
    const std::tm when = moment(2026, 12, 16, 5, 30, 0);
    const ScreenshotResult missing = save_screenshot(image, folder + "/no/such/folder", when);
    EXPECT_FALSE(missing.saved);
    EXPECT_EQ(missing.error, "No such file or directory");

    sf::Image empty;
    const ScreenshotResult nothing = save_screenshot(empty, folder, when);
    EXPECT_FALSE(nothing.saved);
    EXPECT_FALSE(nothing.error.empty());
    // This also shows that the missing subfolders were not created.
    EXPECT_TRUE(files_in(folder).empty());
}

// A write that runs out of room, as on a full disk: the file size limit makes write() fail the
// same way for any user. Nothing is claimed and nothing half-written is left.
TEST_F(ScreenshotTest, AWriteThatRunsOutOfRoomSavesNothing) {
    sf::Image large;
    large.create(300, 200);
    for (unsigned y = 0; y < 200; ++y) {
        for (unsigned x = 0; x < 300; ++x) {
            // Noise, so that the PNG stays larger than the limit.
            const unsigned v = (x * 7919u + y * 104729u) * 2654435761u;
            // Each channel keeps the low eight bits of its shifted value.
            large.setPixel(x, y, sf::Color(v >> 24, v >> 16, v >> 8));
        }
    }
    rlimit old_limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    // By default SIGXFSZ ends the process; ignored, it lets write() fail with EFBIG instead.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old_limit;
    // Only the soft limit drops, so an unprivileged process can raise it again.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const ScreenshotResult result = save_screenshot(large, folder, moment(2026, 12, 16, 5, 30, 0));
    // The limit covers the whole process, so it is lifted before the checks report anything.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_FALSE(result.saved);
    EXPECT_EQ(result.error, "File too large");
    EXPECT_TRUE(files_in(folder).empty());
}

// F2's picture of the world: the grid's 576 by 288 units at the scale the letterboxed window
// shows them, holding only what is drawn for it, on black.
TEST(WorldScreenshot, TakesTheAreaAtTheWindowsScaleAndOnlyWhatIsDrawnForIt) {
    sf::RenderWindow window(sf::VideoMode(640, 360), "screenshot_test");
    const sf::FloatRect world(0.0f, 0.0f, 576.0f, 288.0f);
    const struct {
        unsigned width, height, shot_width, shot_height;
    } cases[] = {
        {640, 360, 576, 288},    {1280, 720, 1152, 576}, {1000, 400, 576, 288},
        {1920, 1080, 1728, 864}, {320, 180, 288, 144},
    };
    for (const auto& c : cases) {
        window.setSize({c.width, c.height});
        sf::View view;
        edit_viewport(window, view, {640.0f, 360.0f});
        EXPECT_EQ(area_pixels(window, world), sf::Vector2u(c.shot_width, c.shot_height))
            << c.width << " by " << c.height;
    }
    window.setSize({1280, 720});
    sf::View view;
    edit_viewport(window, view, {640.0f, 360.0f});
    // A square of 10 units at (100, 50), and one past the area that must not show.
    const sf::Image shot = capture_area(window, world, [](sf::RenderTarget& target) {
        sf::RectangleShape square({10.0f, 10.0f});
        square.setPosition(100.0f, 50.0f);
        square.setFillColor(sf::Color(200, 30, 40));
        target.draw(square);
        square.setPosition(580.0f, 50.0f);
        target.draw(square);
    });
    ASSERT_EQ(shot.getSize(), sf::Vector2u(1152, 576));
    EXPECT_EQ(shot.getPixel(200, 100), sf::Color(200, 30, 40));
    EXPECT_EQ(shot.getPixel(219, 119), sf::Color(200, 30, 40));
    EXPECT_EQ(shot.getPixel(220, 120), sf::Color::Black);
    EXPECT_EQ(shot.getPixel(199, 100), sf::Color::Black);
    EXPECT_EQ(shot.getPixel(1151, 100), sf::Color::Black);
}

}  // namespace
