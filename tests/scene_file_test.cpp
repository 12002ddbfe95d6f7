// Scene files on disk: a save either replaces the file whole or leaves the earlier one byte for
// byte, with no temporary left behind; a load refuses what is not a readable scene file.
#include "persistence/scene_file.hpp"
#include "files/temporary_file.hpp"
#include "session/window_scene.hpp"
#include "support/catalogue.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class SceneFile : public CatalogueTest {
protected:
    void SetUp() override {
        folder = fs::path(testing::TempDir()) /
                 ("scene_file_test_" + std::to_string(::getpid()) + "_" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(folder);
    }

    std::string path(const std::string& name) const { return (folder / name).string(); }

    // What the folder holds, by name: a failed save leaves no temporary among them.
    std::set<std::string> entries() const {
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    fs::path folder;
};

Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Every signal that ends the program by default and that a save catches to remove its temporary.
constexpr int cleaning_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// SIGQUIT dumps core by default; the tests' children leave none in the repository.
void without_core_files() {
    const struct rlimit none { 0, 0 };
    ::setrlimit(RLIMIT_CORE, &none);
}

World small_world(int seed) {
    ParticleSimulation sim({8, 6});
    gen.seed(static_cast<std::uint32_t>(seed));
    sim.brush_at_cell(3, {4, 1}, MaterialID::Sand);
    sim.update();
    return capture_world(sim, gen);
}

TEST_F(SceneFile, SaveThenLoad) {
    const World world = small_world(1);
    const std::string target = path("a.silt");
    ASSERT_EQ(save_scene_file(target, encode_scene(world)), std::nullopt);
    EXPECT_EQ(read_file(target), encode_scene(world));
    const SceneLoad loaded = load_scene_file(target);
    ASSERT_TRUE(loaded.world) << loaded.error;
    EXPECT_EQ(*loaded.world, world);
    EXPECT_EQ(entries(), std::set<std::string>{"a.silt"});

    // Through a link, the file it points to is replaced and the link stays.
    fs::create_directory(path("real"));
    write_file(path("real/target.silt"), {'x'});
    fs::create_symlink("real/target.silt", path("link.silt"));
    ASSERT_EQ(save_scene_file(path("link.silt"), encode_scene(world)), std::nullopt);
    EXPECT_TRUE(fs::is_symlink(path("link.silt")));
    EXPECT_EQ(read_file(path("real/target.silt")), encode_scene(world));
    EXPECT_EQ(entries(), (std::set<std::string>{"a.silt", "link.silt", "real"}));
    EXPECT_EQ(fs::directory_iterator(path("real"))->path().filename(), "target.silt");

    // A name as long as a name can be.
    const std::string longest = path(std::string(250, 'n') + ".silt");
    ASSERT_EQ(save_scene_file(longest, encode_scene(world)), std::nullopt);
    EXPECT_EQ(read_file(longest), encode_scene(world));
    fs::remove(longest);

    // A new file gets the permissions the umask gives; a replaced one keeps its own.
    const mode_t mask = ::umask(0022);
    const std::string fresh = path("fresh.silt");
    ASSERT_EQ(save_scene_file(fresh, encode_scene(world)), std::nullopt);
    EXPECT_EQ(fs::status(fresh).permissions(), fs::perms(0644));
    fs::permissions(target, fs::perms(0640));
    ASSERT_EQ(save_scene_file(target, encode_scene(small_world(2))), std::nullopt);
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));
    EXPECT_EQ(read_file(target), encode_scene(small_world(2)));
    ::umask(mask);
}

TEST_F(SceneFile, AFailedSaveLeavesTheEarlierFileAndNoTemporary) {
    const Bytes earlier = encode_scene(small_world(1));
    const Bytes later = encode_scene(small_world(2));
    write_file(path("kept.silt"), earlier);
    write_file(path("plain"), {'x'});
    fs::create_directory(path("folder.silt"));
    write_file(path("folder.silt/inside"), earlier);

    struct Case {
        std::string target;
        SaveMode mode;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {path("folder.silt"), SaveMode::Replace, "Is a directory"},
        {path("plain/under.silt"), SaveMode::Replace, "Not a directory"},
        {path("missing/a.silt"), SaveMode::Replace, "No such file or directory"},
        {path("kept.silt"), SaveMode::KeepExisting, "File exists"},
        {"", SaveMode::Replace, "the file name is empty"},
    };
    const std::set<std::string> before = entries();
    for (const Case& c : cases) {
        EXPECT_EQ(save_scene_file(c.target, later, c.mode), c.reason) << c.target;
        EXPECT_EQ(entries(), before) << c.target;
        EXPECT_EQ(read_file(path("kept.silt")), earlier);
        EXPECT_EQ(read_file(path("folder.silt/inside")), earlier);
    }
}

// A write that runs out of room, as on a full disk: the file size limit makes write() fail the
// same way for any user, root included.
TEST_F(SceneFile, AWriteThatRunsOutOfRoomLeavesTheEarlierFile) {
    const Bytes earlier = encode_scene(small_world(1));
    const std::string target = path("kept.silt");
    write_file(target, earlier);
    const std::set<std::string> before = entries();

    rlimit old_limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old_limit;
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::optional<std::string> error = save_scene_file(target, encode_scene(small_world(2)));
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_EQ(error, "File too large");
    EXPECT_EQ(read_file(target), earlier);
    EXPECT_EQ(entries(), before);
}

TEST_F(SceneFile, AReadOnlyFolderRefusesTheSave) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes into a read-only folder all the same";
    }
    const Bytes earlier = encode_scene(small_world(1));
    write_file(path("kept.silt"), earlier);
    fs::permissions(folder, fs::perms(0555));
    EXPECT_EQ(save_scene_file(path("kept.silt"), encode_scene(small_world(2))),
              "Permission denied");
    EXPECT_EQ(read_file(path("kept.silt")), earlier);
    EXPECT_EQ(entries(), std::set<std::string>{"kept.silt"});
}

// Only a regular file is replaced, directly or through a link to one; whatever else stands at
// the name stays as it was, and no temporary is left beside it.
TEST_F(SceneFile, ASaveReplacesNothingButARegularFile) {
    const Bytes earlier = encode_scene(small_world(1));
    const Bytes later = encode_scene(small_world(2));
    write_file(path("kept.silt"), earlier);
    ASSERT_EQ(::mkfifo(path("pipe.silt").c_str(), 0600), 0);
    fs::create_symlink("nowhere.silt", path("dangling.silt"));
    fs::create_symlink("loop-b.silt", path("loop-a.silt"));
    fs::create_symlink("loop-a.silt", path("loop-b.silt"));
    fs::create_symlink("pipe.silt", path("to-pipe.silt"));
    // A character device of our own where the process may make one (as root: the null device's
    // numbers); a link to the real one otherwise, which a careless save would follow.
    const bool own_device = ::mknod(path("null.silt").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    if (!own_device) {
        fs::create_symlink("/dev/null", path("null.silt"));
    }
    struct Case {
        std::string name;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"null.silt", "not a regular file"},
        {"pipe.silt", "not a regular file"},
        {"to-pipe.silt", "not a regular file"},
        {"dangling.silt", "a symbolic link to nothing"},
        {"loop-a.silt", "Too many levels of symbolic links"},
    };
    const std::set<std::string> before = entries();
    for (const Case& c : cases) {
        EXPECT_EQ(save_scene_file(path(c.name), later), c.reason) << c.name;
        EXPECT_EQ(entries(), before) << c.name;
    }
    EXPECT_TRUE(fs::is_fifo(path("pipe.silt")));
    EXPECT_TRUE(fs::is_character_file(path("null.silt")));
    EXPECT_TRUE(fs::is_symlink(path("dangling.silt")));
    EXPECT_FALSE(fs::exists(path("nowhere.silt")));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(read_file(path("kept.silt")), earlier);

    // The window's Ctrl+S says the same, on the status line and standard error.
    std::optional<std::string> scene = path("pipe.silt");
    testing::internal::CaptureStderr();
    const std::string message = save_world(scene, small_world(2));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "siltbox: " + message + "\n");
    EXPECT_EQ(message, "cannot save scene " + path("pipe.silt") + ": not a regular file");
}

// A file without write permission is refused, for root as for anyone; a file that is replaced
// keeps its permissions, its owner and its group.
TEST_F(SceneFile, AReadOnlySceneIsRefusedAndAReplacedOneKeepsItsOwnerGroupAndMode) {
    const Bytes earlier = encode_scene(small_world(1));
    const Bytes later = encode_scene(small_world(2));
    for (const fs::perms mode : {fs::perms(0444), fs::perms(0400), fs::perms(0555)}) {
        write_file(path("locked.silt"), earlier);
        fs::permissions(path("locked.silt"), mode);
        EXPECT_EQ(save_scene_file(path("locked.silt"), later), "the file is read-only");
        EXPECT_EQ(read_file(path("locked.silt")), earlier);
        EXPECT_EQ(fs::status(path("locked.silt")).permissions(), mode);
        EXPECT_EQ(entries(), std::set<std::string>{"locked.silt"});
        fs::remove(path("locked.silt"));
    }

    write_file(path("shared.silt"), earlier);
    fs::permissions(path("shared.silt"), fs::perms(0604));
    // Root gives the new file to the old one's owner; anyone else keeps what the process may.
    const bool may_give_away = ::geteuid() == 0;
    const uid_t owner = may_give_away ? 4321 : ::geteuid();
    const gid_t group = may_give_away ? 8765 : ::getegid();
    ASSERT_EQ(::chown(path("shared.silt").c_str(), owner, group), 0);
    ASSERT_EQ(save_scene_file(path("shared.silt"), later), std::nullopt);
    struct stat info {};
    ASSERT_EQ(::stat(path("shared.silt").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, owner);
    EXPECT_EQ(info.st_gid, group);
    EXPECT_EQ(info.st_mode & 07777, 0604u);
    EXPECT_EQ(read_file(path("shared.silt")), later);
}

// SIGINT, SIGTERM, SIGHUP or SIGQUIT between the write of a save and its rename: the temporary
// goes, and the program ends by the signal, as the shell expects of it.
TEST_F(SceneFile, ASignalBetweenWriteAndRenameRemovesTheTemporary) {
    const Bytes bytes = encode_scene(small_world(1));
    const std::string pattern = path(".kept.silt.XXXXXX");
    for (const int signal : cleaning_signals) {
        EXPECT_EXIT(
            {
                without_core_files();
                TemporaryFile file(pattern, 0);
                if (file.error() != 0 || file.write_whole(bytes.data(), bytes.size()) != 0 ||
                    !fs::exists(file.path())) {
                    std::_Exit(3);
                }
                ::raise(signal);
                std::_Exit(4);  // not reached: the signal ends the program
            },
            testing::KilledBySignal(signal), "");
        EXPECT_EQ(entries(), std::set<std::string>{});
    }
    // A signal the program was told to ignore stays ignored, and the file still goes at the end.
    EXPECT_EXIT(
        {
            std::signal(SIGINT, SIG_IGN);
            {
                TemporaryFile file(pattern, 0);
                file.write_whole(bytes.data(), bytes.size());
                ::raise(SIGINT);
            }
            std::_Exit(7);
        },
        testing::ExitedWithCode(7), "");
    EXPECT_EQ(entries(), std::set<std::string>{});
    // Once the save is over, the signals act as they did before it.
    ASSERT_EQ(save_scene_file(path("a.silt"), bytes), std::nullopt);
    for (const int signal : cleaning_signals) {
        struct sigaction now {};
        ASSERT_EQ(::sigaction(signal, nullptr, &now), 0);
        EXPECT_EQ(now.sa_handler, SIG_DFL);
    }
}

// The same through a real save of a large file, the signal sent as soon as its temporary shows:
// the earlier file stays whole and nothing else is left.
TEST_F(SceneFile, ASaveInterruptedMidwayLeavesTheEarlierFileAlone) {
    const Bytes earlier = encode_scene(small_world(1));
    // Large enough that the write is still under way when the signal comes.
    const Bytes later(64u << 20, 0x5A);
    const std::string target = path("kept.silt");
    for (const int signal : cleaning_signals) {
        write_file(target, earlier);
        EXPECT_EXIT(
            {
                without_core_files();
                std::thread watcher([&] {
                    for (;;) {
                        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
                            if (entry.path().filename().string().rfind(".kept.silt.", 0) == 0) {
                                ::kill(::getpid(), signal);
                                return;
                            }
                        }
                    }
                });
                watcher.detach();
                save_scene_file(target, later);
                // Finished before the signal: give it a moment, so that the result says so.
                ::sleep(5);
                std::_Exit(5);
            },
            testing::KilledBySignal(signal), "");
        EXPECT_EQ(entries(), std::set<std::string>{"kept.silt"});
        EXPECT_EQ(read_file(target), earlier);
    }
}

// SIGKILL leaves a save's temporary where it was: the next save of the scene removes it once it is
// old enough to be no live save's, and nothing else of the folder.
TEST_F(SceneFile, ASaveRemovesTheTemporariesKilledSavesOfItsSceneLeft) {
    const Bytes earlier = encode_scene(small_world(1));
    const Bytes later = encode_scene(small_world(2));
    const std::string target = path("kept.silt");
    write_file(target, earlier);
    EXPECT_EXIT(
        {
            std::thread watcher([&] {
                for (;;) {
                    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
                        if (entry.path().filename().string().rfind(".kept.silt.", 0) == 0) {
                            ::kill(::getpid(), SIGKILL);
                        }
                    }
                }
            });
            watcher.detach();
            // A scene's start, and large enough that the write is under way when the kill comes.
            Bytes large = later;
            large.resize(64u << 20, 0x5A);
            save_scene_file(target, large);
            ::sleep(5);
            std::_Exit(5);
        },
        testing::KilledBySignal(SIGKILL), "");
    std::set<std::string> left = entries();
    left.erase("kept.silt");
    ASSERT_EQ(left.size(), 1u);
    const std::string killed = *left.begin();

    const auto age = [&](const std::string& name, int seconds) {
        fs::last_write_time(path(name),
                            fs::file_time_type::clock::now() - std::chrono::seconds(seconds));
    };
    write_file(path(".kept.silt.Young1"), {});
    write_file(path(".kept.silt.Notes1"), {'n', 'o', 't', 'e', 's'});
    write_file(path(".kept.silt.Ab3xZ"), {});
    write_file(path(".other.silt.Old123"), {});
    for (const std::string& name :
         {killed, std::string(".kept.silt.Notes1"), std::string(".kept.silt.Ab3xZ"),
          std::string(".other.silt.Old123")}) {
        age(name, 120);
    }
    // A save moments ago may still be under way in another program: it stays.
    age(".kept.silt.Young1", 5);

    ASSERT_EQ(save_scene_file(target, later), std::nullopt);
    EXPECT_EQ(read_file(target), later);
    EXPECT_EQ(entries(),
              (std::set<std::string>{"kept.silt", ".kept.silt.Young1", ".kept.silt.Notes1",
                                     ".kept.silt.Ab3xZ", ".other.silt.Old123"}));
}

TEST_F(SceneFile, LoadsRefuseWhatIsNoSceneFile) {
    fs::create_directory(path("dir.silt"));
    write_file(path("empty.silt"), {});
    write_file(path("text.silt"), {'h', 'i', '\n'});
    ASSERT_EQ(::mkfifo(path("pipe.silt").c_str(), 0600), 0);
    struct Case {
        std::string name;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"dir.silt", "Is a directory"},
        {"empty.silt", "the file is empty"},
        {"text.silt", "not a Siltbox scene"},
        {"pipe.silt", "not a regular file"},  // and no wait for a writer
        {"missing.silt", "No such file or directory"},
    };
    for (const Case& c : cases) {
        const SceneLoad loaded = load_scene_file(path(c.name));
        EXPECT_FALSE(loaded.world) << c.name;
        EXPECT_NE(loaded.error.find(c.reason), std::string::npos) << c.name << ": " << loaded.error;
    }
    // A file larger than this program reads is refused without being read, and the message says
    // the limit is the program's: the format sets none.
    {
        std::ofstream big(path("big.silt"), std::ios::binary);
        big.seekp(static_cast<std::streamoff>(max_scene_file_bytes));
        big.put('x');
    }
    EXPECT_EQ(load_scene_file(path("big.silt")).error,
              "the file is 67108865 bytes, more than the 67108864 bytes (64 MiB) that this "
              "Siltbox reads");
}

TEST_F(SceneFile, AMissingSceneIsANewWorldAndAnyOtherFailureIsAnError) {
    EXPECT_TRUE(scene_file_missing(path("new.silt")));
    const SceneLoad none = load_existing_scene(std::nullopt);
    EXPECT_FALSE(none.world);
    EXPECT_EQ(none.error, "");
    const SceneLoad fresh = load_existing_scene(path("new.silt"));
    EXPECT_FALSE(fresh.world);
    EXPECT_EQ(fresh.error, "");
    write_file(path("bad.silt"), {1, 2, 3});
    EXPECT_NE(load_existing_scene(path("bad.silt")).error, "");
    EXPECT_FALSE(scene_file_missing(path("bad.silt")));
}

TEST_F(SceneFile, NamesTitlesAndMessages) {
    EXPECT_EQ(scene_name("some/folder/a.silt"), "a.silt");
    EXPECT_EQ(scene_name("a.silt"), "a.silt");
    EXPECT_EQ(window_title(std::nullopt), "Siltbox");
    EXPECT_EQ(window_title(std::string("some/folder/a.silt")), "Siltbox - a.silt");
    EXPECT_EQ(open_failure_message("x.silt", "the file is empty"),
              "siltbox: cannot open scene x.silt: the file is empty");
    EXPECT_EQ(save_failure_message("x.silt", "Is a directory"),
              "siltbox: cannot save scene x.silt: Is a directory");
    // UTF-8 names are decoded for the title; control characters never reach the terminal raw.
    const sf::String title = window_title(std::string("f/caf\xC3\xA9.silt"));
    const std::u32string expected = U"Siltbox - caf\u00E9.silt";
    EXPECT_EQ(title.toUtf32(), std::basic_string<sf::Uint32>(expected.begin(), expected.end()));
    EXPECT_EQ(window_title(std::string("two\nlines.silt")).toAnsiString(),
              "Siltbox - two\\nlines.silt");
    EXPECT_EQ(scene_name("dir\n/bad\033[31mred.silt"), "bad\\033[31mred.silt");
    EXPECT_EQ(open_failure_message("a\nb.silt", "the file is empty"),
              "siltbox: cannot open scene a\\nb.silt: the file is empty");
    EXPECT_EQ(save_failure_message("\033]0;x\a.silt", "Is a directory"),
              "siltbox: cannot save scene \\033]0;x\\a.silt: Is a directory");
    // 2026-12-16 05:04:09 in whatever zone the test runs in.
    std::tm when{};
    when.tm_year = 126;
    when.tm_mon = 11;
    when.tm_mday = 16;
    when.tm_hour = 5;
    when.tm_min = 4;
    when.tm_sec = 9;
    when.tm_isdst = -1;
    const std::time_t stamp = std::mktime(&when);
    EXPECT_EQ(new_scene_path(stamp, 0), "siltbox-20261216-050409.silt");
    EXPECT_EQ(new_scene_path(stamp, 1), "siltbox-20261216-050409-2.silt");
}

// Without a scene, Ctrl+S makes a new file in the working folder, never over an existing one,
// and that file becomes the open scene.
TEST_F(SceneFile, SavingWithoutASceneMakesANewFile) {
    const fs::path previous = fs::current_path();
    fs::current_path(folder);
    const std::time_t now = std::time(nullptr);
    // The names of this second and the next are taken already.
    for (const std::time_t when : {now, now + 1}) {
        write_file(new_scene_path(when, 0), {'x'});
    }
    std::optional<std::string> scene;
    const std::string message = save_world(scene, small_world(1));
    fs::current_path(previous);
    ASSERT_TRUE(scene);
    EXPECT_EQ(message, "saved " + *scene);
    EXPECT_TRUE(*scene == new_scene_path(now, 1) || *scene == new_scene_path(now + 1, 1)) << *scene;
    EXPECT_EQ(read_file(path(*scene)), encode_scene(small_world(1)));
    EXPECT_EQ(read_file(path(new_scene_path(now, 0))), Bytes{'x'});
}

TEST_F(SceneFile, AFailedWindowSaveKeepsTheSceneAndSaysWhy) {
    std::optional<std::string> scene = path("missing/a.silt");
    testing::internal::CaptureStderr();
    const std::string message = save_world(scene, small_world(1));
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(message,
              "cannot save scene " + path("missing/a.silt") + ": No such file or directory");
    EXPECT_EQ(printed, "siltbox: " + message + "\n");
    EXPECT_EQ(scene, path("missing/a.silt"));
    EXPECT_EQ(revert_world(std::nullopt).error, "no scene is open to revert to");
}

}  // namespace
