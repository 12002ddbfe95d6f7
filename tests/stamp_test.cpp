// Stamps: a copied rectangle keeps every particle as it was, turns and mirrors cell for cell, lands
// with its air leaving the world's cells alone, and is one step of undo when placed or cut; on the
// command line --stamp places a stamp file among the edits, and refuses one it cannot place.
#include "tools/stamp.hpp"

#include "app/command_line.hpp"
#include "app/windowless.hpp"
#include "persistence/scene_file.hpp"
#include "persistence/scene_format.hpp"
#include "support/catalogue.hpp"
#include "support/probe.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using M = MaterialID;

class Stamps : public CatalogueTest {};

// A particle with a mark of its own in every field a stamp keeps.
Particle marked(M material, float temp, std::uint8_t shade, std::uint8_t state = 0) {
    Particle particle{};
    particle.material = material;
    particle.temp = temp;
    particle.state = state;
    particle.color = sf::Color(shade, static_cast<std::uint8_t>(255 - shade), 7, 255);
    particle.velocity_x = 3;
    particle.velocity_y = -2;
    return particle;
}

bool same(const Particle& a, const Particle& b) {
    return a.material == b.material && a.temp == b.temp && a.state == b.state &&
           a.color == b.color && a.velocity_x == b.velocity_x && a.velocity_y == b.velocity_y;
}

// A 3 by 2 stamp whose cells tell apart by temperature: cell (x, y) is 10 * y + x degrees.
Stamp numbered() {
    Stamp stamp;
    stamp.size = {3, 2};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            stamp.cells.push_back(marked(M::Rock, static_cast<float>(10 * y + x), 9));
        }
    }
    return stamp;
}

// The temperatures row by row, for comparing layouts at a glance.
std::vector<float> temps(const Stamp& stamp) {
    std::vector<float> out;
    for (const Particle& particle : stamp.cells) {
        out.push_back(particle.temp);
    }
    return out;
}

TEST_F(Stamps, CopyKeepsEveryParticleAndClipsToTheWorld) {
    ParticleSimulation sim({8, 6});
    sim.set_rules(Rules::Natural);
    ParticleSimulationProbe::cell(sim, 6, 4) = marked(M::Water, 42.5f, 200);
    ParticleSimulationProbe::cell(sim, 7, 5) = marked(M::Plant, 20.0f, 30, 5);
    ParticleSimulationProbe::cell(sim, 7, 5).pass_marks = 3;

    // Corners in either order, the far one past the grid's edge.
    const Stamp stamp = copy_stamp(sim, {20, 9}, {5, 3});
    ASSERT_EQ(stamp.size, sf::Vector2i(3, 3));
    EXPECT_TRUE(same(stamp.at(1, 1), marked(M::Water, 42.5f, 200)));
    EXPECT_TRUE(same(stamp.at(2, 2), marked(M::Plant, 20.0f, 30, 5)));
    EXPECT_EQ(stamp.at(2, 2).pass_marks, 0);
    EXPECT_EQ(stamp.at(0, 0).material, M::Air);

    EXPECT_TRUE(copy_stamp(sim, {9, 0}, {12, 3}).empty());
    EXPECT_TRUE(copy_stamp(sim, {-5, -5}, {-1, 2}).empty());
}

TEST_F(Stamps, TurnsAndMirrorsCellForCell) {
    const Stamp stamp = numbered();
    // Rows 0 1 2 / 10 11 12 turned clockwise: the bottom row becomes the first column.
    const Stamp once = turned(stamp);
    EXPECT_EQ(once.size, sf::Vector2i(2, 3));
    EXPECT_EQ(temps(once), (std::vector<float>{10, 0, 11, 1, 12, 2}));
    EXPECT_EQ(temps(turned(turned(turned(once)))), temps(stamp));
    EXPECT_EQ(temps(turned(turned(stamp))), (std::vector<float>{12, 11, 10, 2, 1, 0}));

    const Stamp flipped = mirrored(stamp);
    EXPECT_EQ(flipped.size, stamp.size);
    EXPECT_EQ(temps(flipped), (std::vector<float>{2, 1, 0, 12, 11, 10}));
    EXPECT_EQ(temps(mirrored(flipped)), temps(stamp));
    // Every other field goes with its cell.
    EXPECT_TRUE(same(flipped.at(0, 0), stamp.at(2, 0)));
}

TEST_F(Stamps, PlacingOverwritesWithItsParticlesAndLeavesWhatItsAirCovers) {
    ParticleSimulation sim({6, 4});
    sim.set_rules(Rules::Natural);
    ParticleSimulationProbe::cell(sim, 1, 1) = marked(M::Sand, 20.0f, 50);
    ParticleSimulationProbe::cell(sim, 2, 1) = marked(M::Sand, 20.0f, 60);
    Stamp stamp = numbered();
    stamp.cells[0] = Particle{M::Air, 0, 0, 20.0f};  // over (1, 1): the sand stays
    stamp.cells[4].state = 9;

    ASSERT_TRUE(place_stamp(sim, stamp, {1, 1}));
    EXPECT_TRUE(same(sim.get_cells()[1 * 6 + 1], marked(M::Sand, 20.0f, 50)));
    EXPECT_TRUE(same(sim.get_cells()[1 * 6 + 2], stamp.at(1, 0)));
    EXPECT_TRUE(same(sim.get_cells()[2 * 6 + 2], stamp.at(1, 1)));
    EXPECT_EQ(sim.get_cells()[2 * 6 + 2].state, 9);
    EXPECT_EQ(sim.get_particle_count(), 6u);
    // The same again changes nothing.
    EXPECT_FALSE(place_stamp(sim, stamp, {1, 1}));

    // Off the grid's corner only the cell that lands is placed; under the classic rules it comes
    // to rest.
    ParticleSimulation classic({6, 4});
    ASSERT_TRUE(place_stamp(classic, numbered(), {-2, 3}));
    EXPECT_EQ(classic.get_particle_count(), 1u);
    const Particle& landed = classic.get_cells()[3 * 6 + 0];
    EXPECT_EQ(landed.temp, 2.0f);
    EXPECT_EQ(landed.velocity_x, 0);
    EXPECT_EQ(landed.velocity_y, 0);
}

TEST_F(Stamps, PlacingAndCuttingAreEachOneStepOfUndo) {
    ParticleSimulation sim({8, 8});
    History history;
    ParticleSimulationProbe::cell(sim, 2, 2) = marked(M::Rock, 300.0f, 10);
    ParticleSimulationProbe::cell(sim, 3, 2) = marked(M::Water, 10.0f, 20);
    const World before = capture_world(sim, gen);

    const Stamp cut = cut_stamp(sim, history, {2, 2}, {3, 3});
    EXPECT_EQ(cut.size, sf::Vector2i(2, 2));
    EXPECT_TRUE(same(cut.at(1, 0), marked(M::Water, 10.0f, 20)));
    EXPECT_EQ(sim.get_particle_count(), 0u);
    EXPECT_EQ(history.undo_steps(), 1u);

    ASSERT_TRUE(place_stamp_as_step(sim, history, turned(cut), {5, 5}));
    EXPECT_EQ(history.undo_steps(), 2u);
    EXPECT_EQ(sim.get_particle_count(), 2u);
    // A placement that changes nothing is no step.
    EXPECT_FALSE(place_stamp_as_step(sim, history, turned(cut), {5, 5}));
    EXPECT_EQ(history.undo_steps(), 2u);

    std::string error;
    std::optional<World> undone = history.undo(sim, gen.get_state(), &error);
    ASSERT_TRUE(undone);
    restore_world(std::move(*undone), sim, gen);
    EXPECT_EQ(sim.get_particle_count(), 0u);
    undone = history.undo(sim, gen.get_state(), &error);
    ASSERT_TRUE(undone);
    // History keeps no velocities; every other field comes back.
    ASSERT_EQ(undone->cells.size(), before.cells.size());
    for (std::size_t k = 0; k < before.cells.size(); ++k) {
        Particle back = undone->cells[k];
        back.velocity_x = before.cells[k].velocity_x;
        back.velocity_y = before.cells[k].velocity_y;
        EXPECT_TRUE(same(back, before.cells[k])) << k;
    }
}

TEST_F(Stamps, AStampFileKeepsTemperaturesColoursAndStates) {
    Stamp stamp = numbered();
    stamp.cells[1] = marked(M::Plant, 31.25f, 77, 4);
    const World world = stamp_world(stamp, Rules::Natural);
    const DecodedScene decoded = decode_scene(encode_scene(world));
    ASSERT_TRUE(decoded.world) << decoded.error;
    const Stamp back = stamp_of_world(*decoded.world);
    ASSERT_EQ(back.size, stamp.size);
    for (std::size_t k = 0; k < stamp.cells.size(); ++k) {
        const Particle& a = back.cells[k];
        const Particle& b = stamp.cells[k];
        EXPECT_EQ(a.material, b.material);
        EXPECT_EQ(a.temp, b.temp);
        EXPECT_EQ(a.color, b.color);
        EXPECT_EQ(a.state, b.state);
    }
}

// --stamp on the command line, run in a folder of the test's own.
class StampOption : public CatalogueTest {
protected:
    void SetUp() override {
        folder = fs::path(testing::TempDir()) /
                 ("stamp_test_" + std::to_string(::getpid()) + "_" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        Stamp stamp = numbered();
        stamp.cells[0] = Particle{M::Air, 0, 0, 20.0f};
        ASSERT_FALSE(
            save_scene_file(path("st:amp.silt"), encode_scene(stamp_world(stamp, Rules::Classic))));
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string path(const std::string& name) const { return (folder / name).string(); }

    // The status of a --steps run with `args` after it, writing out.silt.
    int run(std::vector<std::string> args) {
        std::vector<std::string> all = {"siltbox", "--size", "10x8",          "--steps",
                                        "0",       "--out",  path("out.silt")};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<const char*> argv;
        for (const std::string& arg : all) {
            argv.push_back(arg.c_str());
        }
        const ParsedCommandLine parsed =
            parse_command_line(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(parsed.usage_error, "");
        return run_steps(parsed.command);
    }

    fs::path folder;
};

TEST_F(StampOption, PlacesTheStampAmongTheEditsInTheirOrder) {
    // A rectangle of sand, the stamp over its corner (its air leaving the sand), then a rectangle
    // of air over the stamp's last column.
    ASSERT_EQ(run({"--rect", "sand:0,0,3,3", "--stamp", path("st:amp.silt") + ":2,2", "--rect",
                   "air:4,0,4,7"}),
              0);
    const SceneLoad out = load_scene_file(path("out.silt"));
    ASSERT_TRUE(out.world) << out.error;
    const auto cell = [&](int x, int y) { return out.world->cells[y * 10 + x]; };
    EXPECT_EQ(cell(2, 2).material, M::Sand);
    EXPECT_EQ(cell(3, 2).material, M::Rock);
    EXPECT_EQ(cell(3, 2).temp, 1.0f);
    EXPECT_EQ(cell(3, 3).temp, 11.0f);
    EXPECT_EQ(cell(4, 3).material, M::Air);
    EXPECT_EQ(cell(2, 3).material, M::Rock);
}

TEST_F(StampOption, RefusesAStampItCannotPlaceAndWritesNothing) {
    // The stamp is 3 by 2: at 8,6 it ends on the world's last cell, at 8,7 it runs past.
    EXPECT_EQ(run({"--stamp", path("st:amp.silt") + ":7,6"}), 0);
    fs::remove(path("out.silt"));
    EXPECT_EQ(run({"--stamp", path("st:amp.silt") + ":8,7"}), 2);
    EXPECT_EQ(run({"--stamp", path("missing.silt") + ":0,0"}), 1);
    EXPECT_FALSE(fs::exists(path("out.silt")));

    const std::vector<std::vector<const char*>> wrong = {
        {"siltbox", "--steps", "0", "--out", "o.silt", "--stamp", "a.silt"},
        {"siltbox", "--steps", "0", "--out", "o.silt", "--stamp", "a.silt:1"},
        {"siltbox", "--steps", "0", "--out", "o.silt", "--stamp", ":1,1"},
        {"siltbox", "--steps", "0", "--out", "o.silt", "--stamp", "a.silt:-1,1"},
        {"siltbox", "--steps", "0", "--out", "o.silt", "--stamp", "a.silt:1,99999"},
        {"siltbox", "--out", "o.silt", "--stamp", "a.silt:1,1"},  // without --steps
    };
    for (const std::vector<const char*>& argv : wrong) {
        const ParsedCommandLine parsed =
            parse_command_line(static_cast<int>(argv.size()), argv.data());
        EXPECT_NE(parsed.usage_error, "") << argv.back();
    }
}

}  // namespace
