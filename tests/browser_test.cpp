// The browser of scenes and stamps: what it lists from its folders, how typing narrows it and the
// arrows and the wheel move through it, and its thumbnails, drawn from each file's cells and
// decoded once.
#include "browser/browser_model.hpp"
#include "browser/thumbnails.hpp"

#include "persistence/scene_file.hpp"
#include "persistence/scene_format.hpp"
#include "support/catalogue.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class Browser : public CatalogueTest {
protected:
    void SetUp() override {
        folder = fs::path(testing::TempDir()) /
                 ("browser_test_" + std::to_string(::getpid()) + "_" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder / "other");
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string path(const std::string& name) const { return (folder / name).string(); }

    // A scene of `size` with its first cell rock, written `age` seconds ago.
    void scene(const std::string& name, int age, sf::Vector2i size = {4, 2}) const {
        ParticleSimulation sim(size);
        World world = capture_world(sim, gen);
        world.cells[0].material = MaterialID::Rock;
        world.cells[0].color = sf::Color(130, 130, 130, 255);
        ASSERT_FALSE(save_scene_file(path(name), encode_scene(world)));
        fs::last_write_time(path(name),
                            fs::file_time_type::clock::now() - std::chrono::seconds(age));
    }

    fs::path folder;
};

std::vector<std::string> names(const std::vector<BrowserEntry>& entries) {
    std::vector<std::string> out;
    for (const BrowserEntry& entry : entries) {
        out.push_back(entry.name);
    }
    return out;
}

BrowserEntry entry(const std::string& name) {
    return {"/nowhere/" + name, name, "", 0};
}

TEST_F(Browser, ListsEachSceneFileOnceNewestFirst) {
    scene("old.silt", 300);
    scene("new.silt", 10);
    scene("other/middle.silt", 100);
    std::ofstream(path("notes.txt")) << "not a scene";
    fs::create_directories(path("folder.silt"));

    // The folder named twice, and one of its files again on its own, lists each file once; a
    // folder or file that is not there lists nothing.
    const std::vector<BrowserEntry> listed =
        list_scene_files({folder.string(), path("other"), folder.string() + "/.", path("gone")},
                         {path("new.silt"), path("missing.silt")});
    EXPECT_EQ(names(listed), (std::vector<std::string>{"new.silt", "middle.silt", "old.silt"}));
    EXPECT_EQ(listed[0].path, path("new.silt"));
    EXPECT_EQ(listed[0].date.size(), std::string("2027-01-03 15:32").size());
    EXPECT_TRUE(list_scene_files({path("gone")}).empty());
}

TEST_F(Browser, TypingNarrowsTheListByNameInAnyCase) {
    BrowserModel model;
    model.open({entry("Volcano.silt"), entry("lake.silt"), entry("VOLCANIC-ash.silt")});
    EXPECT_EQ(model.shown().size(), 3u);
    model.move(2, 0, 5);
    for (const char c : std::string("volc")) {
        model.type(static_cast<std::uint32_t>(c));
    }
    EXPECT_EQ(model.typed(), "volc");
    EXPECT_EQ(model.shown(), (std::vector<std::size_t>{0, 2}));
    // Narrowing puts the selection on the first shown.
    EXPECT_EQ(model.selected(), 0u);
    EXPECT_EQ(model.selected_entry()->name, "Volcano.silt");
    // Control characters (Backspace, Enter, Escape as typed) and beyond ASCII are not typed.
    for (const std::uint32_t c : {8u, 13u, 27u, 0xe9u}) {
        model.type(c);
    }
    EXPECT_EQ(model.typed(), "volc");
    model.type('x');
    EXPECT_TRUE(model.shown().empty());
    EXPECT_FALSE(model.selected());
    EXPECT_EQ(model.selected_entry(), nullptr);
    model.erase_letter();
    EXPECT_EQ(model.shown().size(), 2u);
    // Opening again starts with nothing typed.
    model.open({entry("a.silt")});
    EXPECT_EQ(model.typed(), "");
    EXPECT_EQ(model.shown().size(), 1u);
}

TEST_F(Browser, ArrowsMoveThroughTheGridAndTheViewFollows) {
    std::vector<BrowserEntry> entries;
    for (int k = 0; k < 23; ++k) {
        entries.push_back(entry("scene-" + std::to_string(k) + ".silt"));
    }
    BrowserModel model;
    model.open(entries);
    // Five a row, three rows in view.
    model.move(0, 1, 5);
    EXPECT_EQ(model.selected(), 5u);
    model.move(-1, 0, 5);
    EXPECT_EQ(model.selected(), 4u);
    model.move(0, -1, 5);
    EXPECT_EQ(model.selected(), 0u);
    model.move(0, 3, 5);
    model.keep_in_view(5, 3);
    EXPECT_EQ(model.selected(), 15u);
    EXPECT_EQ(model.top_row(), 1u);
    // Down past the last row ends on the last entry.
    model.move(0, 9, 5);
    model.keep_in_view(5, 3);
    EXPECT_EQ(model.selected(), 22u);
    EXPECT_EQ(model.top_row(), 2u);
    model.move(0, -4, 5);
    model.keep_in_view(5, 3);
    EXPECT_EQ(model.selected(), 2u);
    EXPECT_EQ(model.top_row(), 0u);

    // The wheel scrolls within the five rows there are.
    model.scroll(-1, 5, 3);
    EXPECT_EQ(model.top_row(), 0u);
    model.scroll(10, 5, 3);
    EXPECT_EQ(model.top_row(), 2u);
    model.select(40);
    EXPECT_EQ(model.selected(), 2u);
}

TEST_F(Browser, AThumbnailIsTheFilesCellsDecodedOnce) {
    scene("wide.silt", 50, {64, 8});
    std::ofstream(path("bad.silt")) << "not a scene";
    ThumbnailCache cache({108, 54});
    const BrowserEntry wide = list_scene_files({}, {path("wide.silt")}).at(0);
    // A frame that may decode no more finds nothing yet, and decodes nothing.
    EXPECT_EQ(cache.find(wide, *builtin_catalogue(), false), nullptr);
    EXPECT_EQ(cache.decoded(), 0u);
    const Thumbnail& first = cache.get(wide, *builtin_catalogue());
    ASSERT_TRUE(first.opened) << first.error;
    EXPECT_EQ(cache.find(wide, *builtin_catalogue(), false), &first);
    // Its shape kept: 64 by 8 cells in 108 by 54 is 108 by 13.
    EXPECT_EQ(first.size, sf::Vector2u(108, 13));
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(&cache.get(wide, *builtin_catalogue()), &first);
    }
    EXPECT_EQ(cache.decoded(), 1u);
    // Written again, it is decoded again.
    BrowserEntry rewritten = wide;
    rewritten.modified += 1;
    cache.get(rewritten, *builtin_catalogue());
    EXPECT_EQ(cache.decoded(), 2u);

    const Thumbnail& bad =
        cache.get(list_scene_files({}, {path("bad.silt")}).at(0), *builtin_catalogue());
    EXPECT_FALSE(bad.opened);
    EXPECT_NE(bad.error, "");
}

TEST_F(Browser, AThumbnailPixelIsTheColourOfTheCellUnderIt) {
    ParticleSimulation sim({4, 2});
    World world = capture_world(sim, gen);
    world.cells[3].material = MaterialID::Rock;  // the top right cell
    world.cells[3].color = sf::Color(10, 20, 30, 255);
    const sf::Image image = thumbnail_image(world, {40, 40});
    ASSERT_EQ(image.getSize(), sf::Vector2u(40, 20));
    EXPECT_EQ(image.getPixel(39, 0), sf::Color(10, 20, 30, 255));
    EXPECT_EQ(image.getPixel(30, 9), sf::Color(10, 20, 30, 255));
    EXPECT_NE(image.getPixel(29, 9), sf::Color(10, 20, 30, 255));
    EXPECT_NE(image.getPixel(39, 10), sf::Color(10, 20, 30, 255));
}

}  // namespace
