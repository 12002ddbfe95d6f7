// Where Ctrl+S without a scene and F2 put their files: the working folder when it is writable and
// not the home folder, as always; otherwise the user's pictures folder and a Siltbox folder in the
// documents folder, which the status line then names in full.
#include "files/new_file_folder.hpp"
#include "screenshot/screenshot.hpp"
#include "session/window_scene.hpp"
#include "support/catalogue.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The home folder of this whole test program, set before anything asks GLib for it: GLib reads
// HOME and XDG_CONFIG_HOME once.
const fs::path& test_home() {
    static const fs::path home = [] {
        const fs::path made =
            fs::path(testing::TempDir()) / ("new_file_folder_test_" + std::to_string(::getpid()));
        fs::remove_all(made);
        fs::create_directories(made);
        ::setenv("HOME", made.c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
        return fs::canonical(made);
    }();
    return home;
}

class NewFileFolder : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        home = test_home();
        previous = fs::current_path();
        for (const char* name : {".config", "Pictures", "Documents", "Bilder", "elsewhere"}) {
            fs::remove_all(home / name);
        }
        // GLib keeps a folder it has read once when a later user-dirs.dirs no longer names it,
        // so every test names both. (Without the file, Pictures and Documents in the home folder
        // are taken: the package test runs the program in a home folder without one.)
        write_user_dirs(
            "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n"
            "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
    }
    void TearDown() override { fs::current_path(previous); }

    // The XDG user directories, as xdg-user-dirs-update writes them.
    void write_user_dirs(const std::string& lines) {
        fs::create_directories(home / ".config");
        std::ofstream(home / ".config" / "user-dirs.dirs") << lines;
    }

    fs::path home;
    fs::path previous;
};

TEST(NewFileFolderChoice, TheWorkingFolderUnlessItIsHomeOrReadOnly) {
    struct Case {
        bool writable;
        bool home;
        const char* screenshot;
        const char* scene;
    };
    const Case cases[] = {
        {true, false, ".", "."},
        {true, true, "/h/Pics", "/h/Docs/Siltbox"},
        {false, false, "/h/Pics", "/h/Docs/Siltbox"},
        {false, true, "/h/Pics", "/h/Docs/Siltbox"},
    };
    for (const Case& c : cases) {
        NewFilePlaces places;
        places.working_writable = c.writable;
        places.working_is_home = c.home;
        places.pictures = "/h/Pics";
        places.documents = "/h/Docs";
        SCOPED_TRACE(testing::Message() << "writable " << c.writable << ", home " << c.home);
        EXPECT_EQ(choose_new_file_folder(NewFileKind::Screenshot, places), c.screenshot);
        EXPECT_EQ(choose_new_file_folder(NewFileKind::Scene, places), c.scene);
    }
    EXPECT_EQ(path_in_folder(".", "a.png"), "a.png");
    EXPECT_EQ(path_in_folder("/h/Pics", "a.png"), "/h/Pics/a.png");
}

TEST_F(NewFileFolder, TheUserFoldersComeFromUserDirs) {
    fs::current_path(home);
    NewFilePlaces places = current_new_file_places();
    EXPECT_TRUE(places.working_writable);
    EXPECT_TRUE(places.working_is_home);
    EXPECT_EQ(places.pictures, (home / "Pictures").string());
    EXPECT_EQ(places.documents, (home / "Documents").string());

    // Read afresh for every file: the user may have renamed a folder meanwhile.
    write_user_dirs(
        "# written by xdg-user-dirs-update\n"
        "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n"
        "XDG_DOCUMENTS_DIR=\"" +
        (home / "elsewhere" / "docs").string() + "\"\n");
    fs::create_directories(home / "elsewhere");
    fs::current_path(home / "elsewhere");
    places = current_new_file_places();
    EXPECT_TRUE(places.working_writable);
    EXPECT_FALSE(places.working_is_home);
    EXPECT_EQ(places.pictures, (home / "Bilder").string());
    EXPECT_EQ(places.documents, (home / "elsewhere" / "docs").string());
}

// Judged as the user: for root every folder but a read-only file system is writable, so the
// check runs in a child that gives up root first.
TEST_F(NewFileFolder, AFolderTheUserCannotWriteToIsNotTheWorkingFolderForFiles) {
    const fs::path locked = home / "elsewhere" / "locked";
    fs::create_directories(locked);
    fs::permissions(home, fs::perms::all);
    fs::permissions(home / "elsewhere", fs::perms::all);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(3);
        }
        if (::chdir(locked.c_str()) != 0) {
            ::_exit(4);
        }
        const NewFilePlaces places = current_new_file_places();
        ::_exit(!places.working_writable && !places.working_is_home ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    fs::permissions(locked, fs::perms::owner_all, fs::perm_options::add);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(NewFileFolder, FromTheHomeFolderAnUnsavedSceneGoesToDocumentsAndIsNamedInFull) {
    fs::current_path(home);
    ParticleSimulation sim({4, 3});
    std::optional<std::string> scene;
    const std::string message = save_world(scene, capture_world(sim, gen));
    ASSERT_TRUE(scene);
    EXPECT_EQ(fs::path(*scene).parent_path(), home / "Documents" / "Siltbox");
    EXPECT_EQ(message, "saved " + *scene);
    EXPECT_TRUE(fs::is_regular_file(*scene));
    // Saved again, it stays where it is.
    EXPECT_EQ(save_world(scene, capture_world(sim, gen)), "saved " + scene_name(*scene));
    EXPECT_EQ(fs::path(*scene).parent_path(), home / "Documents" / "Siltbox");
}

TEST_F(NewFileFolder, FromTheHomeFolderAScreenshotGoesToPicturesAndIsNamedInFull) {
    fs::current_path(home);
    sf::Image image;
    image.create(4, 3, sf::Color::Red);
    const std::time_t now = std::time(nullptr);
    const ScreenshotResult shot =
        save_screenshot(image, new_file_folder(NewFileKind::Screenshot), *std::localtime(&now));
    ASSERT_TRUE(shot.saved) << shot.error;
    EXPECT_EQ(fs::path(shot.file).parent_path(), home / "Pictures");
    EXPECT_TRUE(fs::is_regular_file(shot.file));
}

TEST_F(NewFileFolder, ElsewhereFilesStayInTheWorkingFolderAsBefore) {
    fs::create_directories(home / "elsewhere");
    fs::current_path(home / "elsewhere");
    EXPECT_EQ(new_file_folder(NewFileKind::Screenshot), ".");
    EXPECT_EQ(new_file_folder(NewFileKind::Scene), ".");
    ParticleSimulation sim({4, 3});
    std::optional<std::string> scene;
    const std::string message = save_world(scene, capture_world(sim, gen));
    ASSERT_TRUE(scene);
    EXPECT_EQ(message, "saved " + *scene);
    EXPECT_TRUE(fs::is_regular_file(home / "elsewhere" / *scene));
    EXPECT_EQ(scene_name(*scene), *scene);
    EXPECT_FALSE(fs::exists(home / "Documents"));
    EXPECT_FALSE(fs::exists(home / "Pictures"));
}

}  // namespace
