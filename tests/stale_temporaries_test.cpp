// The temporaries a killed save left: only names mkstemps() makes from the scene's own prefix,
// only regular files of this user that have sat unchanged for the age given and hold nothing but
// the start of a file of that kind; everything else in the folder stays.
#include "files/stale_temporaries.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(StaleTemporaries, KnowsTheNamesMkstempsMakesFromThePrefix) {
    struct Case {
        const char* name;
        bool temporary;
    };
    const Case cases[] = {
        {".a.silt.Ab3xZ9", true},
        {".a.silt.000000", true},
        {".a.silt.Ab3xZ", false},    // five characters
        {".a.silt.Ab3xZ9x", false},  // seven
        {".a.silt.Ab3-Z9", false},   // not a letter or digit
        {".a.silt.Ab3.Z9", false},
        {"a.silt.Ab3xZ9", false},   // not hidden
        {".b.silt.Ab3xZ9", false},  // another scene's
        {".a.silt.Ab3xZ9.png", false},
        {".a.silt.", false},
        {".a.silt", false},
        {"a.silt", false},
        {".A.silt.Ab3xZ9", false},  // names are told apart by case
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_temporary_name(c.name, ".a.silt."), c.temporary) << c.name;
    }
}

class StaleFolder : public ::testing::Test {
protected:
    void SetUp() override {
        folder =
            fs::path(testing::TempDir()) / ("stale_temporaries_test_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
    std::set<std::string> entries() const {
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }
    StaleTemporary kind() const { return {folder.string(), ".a.silt.", "SIG\r\n", 60}; }

    fs::path folder;
};

// The files are new; `now` says how long they have sat.
TEST_F(StaleFolder, RemovesOnlyOldFilesOfTheScenesOwnPattern) {
    write(".a.silt.Empty0", "");
    write(".a.silt.Part12", "SI");               // killed part way through the signature
    write(".a.silt.Whole1", "SIG\r\nand more");  // killed after it
    write(".a.silt.backup", "a note");           // fits the name, but holds no such file
    write(".a.silt.Ab3xZ", "SIG\r\n");           // one character short
    write(".b.silt.Ab3xZ9", "SIG\r\n");          // another scene's
    write("a.silt", "SIG\r\n");
    write("other", "");
    fs::create_directory(folder / ".a.silt.Folder");
    ::mkfifo((folder / ".a.silt.Pipe00").c_str(), 0600);
    fs::create_symlink(folder / "a.silt", folder / ".a.silt.Link00");
    fs::create_symlink(folder / "nowhere", folder / ".a.silt.Link01");
    const std::set<std::string> others = {".a.silt.backup", ".a.silt.Ab3xZ",  ".b.silt.Ab3xZ9",
                                          "a.silt",         "other",          ".a.silt.Folder",
                                          ".a.silt.Pipe00", ".a.silt.Link00", ".a.silt.Link01"};
    const std::time_t now = std::time(nullptr);

    // A live save's file is moments old: a minute must pass first.
    EXPECT_EQ(remove_stale_temporaries(kind(), now), 0);
    EXPECT_EQ(remove_stale_temporaries(kind(), now + 30), 0);
    EXPECT_EQ(entries().size(), others.size() + 3);

    EXPECT_EQ(remove_stale_temporaries(kind(), now + 120), 3);
    EXPECT_EQ(entries(), others);
    EXPECT_EQ(fs::file_size(folder / "a.silt"), 5u);  // the link's target stays too
}

TEST_F(StaleFolder, AFolderThatCannotBeReadRemovesNothing) {
    StaleTemporary missing = kind();
    missing.folder = (folder / "missing").string();
    EXPECT_EQ(remove_stale_temporaries(missing, std::time(nullptr) + 120), 0);
}

}  // namespace
