// What a file the program makes for the user is called: the local time to the second, and a
// number for each further file of that second, the first that no file has yet.
#include "files/new_files.hpp"
#include "files/scene_names.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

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

TEST(StampedFileName, StampsTheLocalTimeAndCountsFurtherFilesInTheSameSecond) {
    const std::tm when = moment(2026, 3, 4, 5, 6, 7);
    EXPECT_EQ(stamped_file_name(when, 1, ".png"), "siltbox-20260304-050607.png");
    EXPECT_EQ(stamped_file_name(when, 2, ".png"), "siltbox-20260304-050607-2.png");
    EXPECT_EQ(stamped_file_name(when, 13, ".silt"), "siltbox-20260304-050607-13.silt");
    EXPECT_EQ(stamped_file_name(moment(1999, 12, 31, 23, 59, 59), 1, ".png"),
              "siltbox-19991231-235959.png");
}

TEST(FirstFreeFileName, OffersTheNamesInTurnAndStopsAtTheFirstFreeOrAtTheLastAttempt) {
    const std::tm when = moment(2026, 3, 4, 5, 6, 7);
    const std::vector<std::string> names = {
        "/p/siltbox-20260304-050607.png", "/p/siltbox-20260304-050607-2.png",
        "/p/siltbox-20260304-050607-3.png", "/p/siltbox-20260304-050607-4.png"};
    struct Case {
        const char* what;
        std::set<std::string> taken;
        int attempts;
        std::size_t chosen;  // index into names; as many were offered before it
    };
    const Case cases[] = {
        {"nothing taken", {}, 3, 0},
        {"the first two taken", {names[0], names[1]}, 3, 2},
        {"a gap before a taken name", {names[0], names[2]}, 3, 1},
        // Nothing past the last attempt is offered, and the last one offered is the answer: a
        // caller that then makes its file there fails for the file already there.
        {"every attempt taken", {names[0], names[1], names[2], names[3]}, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> offered;
        const std::string chosen =
            first_free_file_name("/p", when, ".png", c.attempts, [&](const std::string& path) {
                offered.push_back(path);
                return c.taken.count(path) == 0;
            });
        EXPECT_EQ(chosen, names[c.chosen]);
        EXPECT_EQ(offered, std::vector<std::string>(names.begin(), names.begin() + c.chosen + 1));
    }
    // In the working folder, the name alone.
    EXPECT_EQ(first_free_file_name(".", when, ".silt", 1, [](const std::string&) { return true; }),
              "siltbox-20260304-050607.silt");
}

}  // namespace

// A name typed for save as: ".silt" added unless it is there, put in the folder, and refused with
// a reason where it would make a hidden file, reach into another folder, hold a control
// character, or be too long.
TEST(SceneNames, ATypedNameIsMadeAPathOrRefusedWithItsReason) {
    struct Case {
        const char* typed;
        const char* folder;
        const char* path;
        const char* refusal;
    };
    const Case cases[] = {
        {"my scene", ".", "my scene.silt", ""},
        {"my scene.silt", "/home/a/Documents/Siltbox", "/home/a/Documents/Siltbox/my scene.silt",
         ""},
        {"dunes.SILT", "a", "a/dunes.SILT.silt", ""},
        {"Düne", ".", "Düne.silt", ""},
        {"", ".", "", "type a name first"},
        {"   ", ".", "", "type a name first"},
        {".hidden", ".", "", "a name cannot begin with a dot: the file would be hidden"},
        {".silt", ".", "", "a name cannot begin with a dot: the file would be hidden"},
        {"../up", ".", "", "a name cannot begin with a dot: the file would be hidden"},
        {"a/b", ".", "", "a name cannot hold a slash: the scene goes into the folder shown"},
        {"tab\there", ".", "", "a name cannot hold a control character"},
    };
    for (const Case& c : cases) {
        const NamedScene named = name_scene(c.typed, c.folder);
        EXPECT_EQ(named.path, c.path) << c.typed;
        EXPECT_EQ(named.refusal, c.refusal) << c.typed;
    }
    const std::string longest(longest_scene_name - 5, 'a');
    EXPECT_EQ(name_scene(longest, ".").path, longest + ".silt");
    EXPECT_EQ(name_scene(longest + "a", ".").refusal, "a name can be at most 200 bytes long");
}
