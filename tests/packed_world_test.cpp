#include "persistence/packed_world.hpp"
#include "persistence/history.hpp"
#include "scenes.hpp"
#include "support/catalogue.hpp"
#include "support/probe.hpp"
#include "timeline/timeline.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

// The kept records, for the tests to damage.
struct HistoryRecords {
    static PackedWorld& newest_done(History& history) { return history.done.back(); }
    static PackedWorld& newest_undone(History& history) { return history.undone.back(); }
};

struct TimelineRecords {
    static PackedWorld& keyframe_at(Timeline& timeline, std::uint64_t step) {
        timeline.settle();
        for (PackedWorld& keyframe : timeline.keyframes) {
            if (keyframe.step_count == step) {
                return keyframe;
            }
        }
        ADD_FAILURE() << "no keyframe at step " << step;
        return timeline.keyframes.front();
    }
    static std::vector<std::uint8_t>& change_at(Timeline& timeline, std::uint64_t step) {
        for (auto& change : timeline.changes) {
            if (change.step == step && change.count > 0) {
                return change.packed;
            }
        }
        ADD_FAILURE() << "no change of cells at step " << step;
        return timeline.changes.front().packed;
    }
};

namespace {

using M = MaterialID;
using V = sf::Vector2i;

// The ways a kept record's bytes can go wrong: each must be refused, never read as cells.
enum class Damage {
    Scrambled,
    ChecksumFlipped,
    CutShort,
    Emptied,
    OfASmallerWorld,
    OfALargerWorld
};

struct DamageCase {
    const char* name;
    Damage damage;
};
const DamageCase damage_cases[] = {
    // A byte alone may fall where zlib cannot tell (a code length of a symbol never used): the
    // world then comes back whole, as it should. A stretch of them cannot.
    {"a stretch of bytes scrambled", Damage::Scrambled},
    {"the checksum changed", Damage::ChecksumFlipped},
    {"cut short", Damage::CutShort},
    {"emptied", Damage::Emptied},
    // Whole and good zlib data, of another length than the world's cells take.
    {"a smaller world's", Damage::OfASmallerWorld},
    {"a larger world's", Damage::OfALargerWorld},
};

void damage(std::vector<std::uint8_t>& bytes, V size, Damage how) {
    switch (how) {
        case Damage::Scrambled:
            for (std::size_t k = bytes.size() / 4; k < bytes.size() / 2; ++k) {
                bytes[k] ^= 0x5a;
            }
            break;
        case Damage::ChecksumFlipped:
            bytes.back() ^= 1;
            break;
        case Damage::CutShort:
            bytes.resize(bytes.size() / 2);
            break;
        case Damage::Emptied:
            bytes.clear();
            break;
        case Damage::OfASmallerWorld:
            bytes = pack(scenes::every_material({size.x, size.y - 1}), gen.get_state()).cells;
            break;
        case Damage::OfALargerWorld:
            bytes = pack(scenes::every_material({size.x, size.y + 1}), gen.get_state()).cells;
            break;
    }
}

// Every material in turn, every state byte, colours of every channel value and temperatures whose
// bits a careless copy would change: both zeros, the clamp's ends, a denormal, infinities, a NaN.
World every_kind_of_cell(V size, Rules rules) {
    const float temps[] = {0.0f,
                           -0.0f,
                           -273.0f,
                           5000.0f,
                           20.0f,
                           1499.99f,
                           std::numeric_limits<float>::denorm_min(),
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN()};
    World world;
    world.size = size;
    world.step_count = 123456789012345ull;
    world.rules = rules;
    Mt19937 engine;
    engine.seed(99);
    engine.discard(1000);
    world.random_state = engine.get_state();
    const std::size_t count = static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y);
    for (std::size_t k = 0; k < count; ++k) {
        Particle cell;
        cell.material = static_cast<M>(k % builtin_catalogue()->count);
        cell.state = static_cast<std::uint8_t>(k * 7);
        cell.temp = temps[k % std::size(temps)];
        cell.color = sf::Color(static_cast<sf::Uint8>(k), static_cast<sf::Uint8>(k * 31),
                               static_cast<sf::Uint8>(k * 17 + 5), static_cast<sf::Uint8>(k / 3));
        // Velocities are the natural rules' alone: a classic particle is at rest.
        if (rules == Rules::Natural) {
            cell.velocity_x = static_cast<std::int8_t>(k * 13);
            cell.velocity_y = static_cast<std::int8_t>(127 - k * 5);
        }
        world.cells.push_back(cell);
    }
    // The seed's every byte, and air that moves, its values' bits as the temperatures'.
    world.seed = 0xfedcba9876543210ull;
    world.air = AirField(size);
    for (std::size_t k = 0; k < world.air.cells(); ++k) {
        world.air.pressure[k] = temps[(k + 3) % std::size(temps)];
        world.air.flow_x[k] = static_cast<float>(k) * 0.25f - 3.0f;
        world.air.flow_y[k] = -temps[k % std::size(temps)];
    }
    return world;
}

class PackedWorldTest : public CatalogueTest {
protected:
    void SetUp() override { gen.seed(2027); }
};

TEST_F(PackedWorldTest, EveryMaterialStateAndBitComesBackExactly) {
    for (const Rules rules : {Rules::Classic, Rules::Natural}) {
        for (const V size : {V(1, 1), V(64, 32), V(101, 7), V(576, 288)}) {
            SCOPED_TRACE(std::to_string(size.x) + " by " + std::to_string(size.y));
            const World world = every_kind_of_cell(size, rules);
            UnpackedWorld back = unpack(pack(world));
            ASSERT_TRUE(back.world) << back.error;
            EXPECT_TRUE(*back.world == world);
            EXPECT_TRUE(back.error.empty());
        }
    }
    // A running world, its states and temperatures as the step leaves them, packed from the
    // simulation and its engine as undo packs it.
    ParticleSimulation sim = scenes::every_material_painted({96, 48});
    sim.set_rules(Rules::Natural);
    for (int s = 0; s < 60; ++s) {
        sim.update();
    }
    // With its seed, velocities and air as a natural world has them, set here by hand.
    const World moving = every_kind_of_cell({96, 48}, Rules::Natural);
    sim.set_seed(moving.seed);
    sim.set_air(moving.air);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 96; ++x) {
            Particle& cell = ParticleSimulationProbe::cell(sim, x, y);
            cell.velocity_x = static_cast<std::int8_t>(x % 7 - 3);
            cell.velocity_y = static_cast<std::int8_t>(y % 5 * 20);
        }
    }
    ASSERT_FALSE(sim.get_air().at_rest());
    UnpackedWorld back = unpack(pack(sim, gen.get_state()));
    ASSERT_TRUE(back.world) << back.error;
    EXPECT_TRUE(*back.world == capture_world(sim, gen));
}

TEST_F(PackedWorldTest, DamagedBytesAreRefusedWithAReason) {
    const World world = every_kind_of_cell({64, 32}, Rules::Natural);
    for (const DamageCase& c : damage_cases) {
        SCOPED_TRACE(c.name);
        PackedWorld packed = pack(world);
        damage(packed.cells, world.size, c.damage);
        const UnpackedWorld back = unpack(packed);
        EXPECT_FALSE(back.world);
        EXPECT_FALSE(back.error.empty());
    }
    // The air's bytes alike. Another world's air may be as long as this one's (a row less of
    // cells may be the same rows of air), so only the damage to the bytes themselves is tried.
    for (const Damage how :
         {Damage::Scrambled, Damage::ChecksumFlipped, Damage::CutShort, Damage::Emptied}) {
        PackedWorld packed = pack(world);
        damage(packed.air, world.size, how);
        const UnpackedWorld back = unpack(packed);
        EXPECT_FALSE(back.world) << static_cast<int>(how);
        EXPECT_NE(back.error.find("the air"), std::string::npos) << back.error;
    }
}

// A damaged world in the history is refused by undo and redo alike, which say why and leave every
// step where it was: the good steps around it still come back.
TEST_F(PackedWorldTest, UndoAndRedoRefuseADamagedWorldAndChangeNothing) {
    for (const DamageCase& c : damage_cases) {
        SCOPED_TRACE(c.name);
        History history;
        ParticleSimulation sim = scenes::every_material_painted({64, 32});
        const World first = capture_world(sim, gen);
        history.record(sim, gen.get_state());
        sim.brush_at_cell(6, {10, 10}, M::Water);
        const World second = capture_world(sim, gen);
        history.record(sim, gen.get_state());
        sim.brush_at_cell(6, {40, 20}, M::Lava);
        const World third = capture_world(sim, gen);

        damage(HistoryRecords::newest_done(history).cells, sim.get_size(), c.damage);
        const std::size_t bytes = history.memory_bytes();
        std::string error;
        EXPECT_FALSE(history.undo(sim, gen.get_state(), &error));
        EXPECT_EQ(error.rfind("the kept world is damaged (", 0), 0u) << error;
        EXPECT_EQ(history.undo_steps(), 2u);
        EXPECT_EQ(history.redo_steps(), 0u);
        EXPECT_EQ(history.memory_bytes(), bytes);
        EXPECT_TRUE(capture_world(sim, gen) == third);

        // Redo's world damaged in turn: undo from the good one before it, then redo.
        history = History();
        restore_world(first, sim, gen);
        history.record(sim, gen.get_state());
        restore_world(second, sim, gen);
        std::optional<World> undone = history.undo(sim, gen.get_state(), &error);
        ASSERT_TRUE(undone);
        EXPECT_TRUE(*undone == first);
        damage(HistoryRecords::newest_undone(history).cells, sim.get_size(), c.damage);
        error.clear();
        EXPECT_FALSE(history.redo(sim, gen.get_state(), &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(history.undo_steps(), 0u);
        EXPECT_EQ(history.redo_steps(), 1u);
    }
}

class DamagedTimelineTest : public PackedWorldTest {
protected:
    // Runs `steps` recorded steps, painting at `paint_at`; the world of every step.
    std::vector<World> run(ParticleSimulation& sim, std::uint64_t steps, std::uint64_t paint_at) {
        std::vector<World> seen;
        timeline.restart(sim, gen.get_state());
        for (std::uint64_t s = 0; s <= steps; ++s) {
            if (s == paint_at) {
                sim.brush_at_cell(5, {20, 10}, M::Sand);
            }
            seen.push_back(capture_world(sim, gen));
            if (s < steps) {
                timeline.step(sim);
            }
        }
        return seen;
    }

    // The timeline reported the damage once and began again at `step`, and the world is `shown`.
    void expect_begun_again_at(std::uint64_t step, const ParticleSimulation& sim,
                               const World& shown, const char* what) {
        const std::optional<std::string> damage = timeline.take_damage();
        ASSERT_TRUE(damage);
        EXPECT_NE(damage->find(what), std::string::npos) << *damage;
        EXPECT_NE(damage->find("begins again at step " + std::to_string(step)), std::string::npos)
            << *damage;
        EXPECT_FALSE(timeline.take_damage());
        EXPECT_TRUE(capture_world(sim, gen) == shown);
        EXPECT_EQ(timeline.first_step(), step);
        EXPECT_EQ(timeline.last_step(), step);
        EXPECT_EQ(timeline.position(), step);
    }

    Timeline timeline;
};

// Rewinding into a stretch whose keyframe is damaged shows nothing of it: the world stays as it
// was, and what is recorded from there on is remade exactly again.
TEST_F(DamagedTimelineTest, ADamagedKeyframeLeavesTheWorldAsShown) {
    for (const DamageCase& c : damage_cases) {
        SCOPED_TRACE(c.name);
        gen.seed(2027);
        ParticleSimulation sim = scenes::every_material_painted({64, 32});
        const std::vector<World> seen = run(sim, 100, 10);
        damage(TimelineRecords::keyframe_at(timeline, 32).cells, sim.get_size(), c.damage);
        // Still in reach: the stretch before it.
        timeline.seek(20, sim, gen);
        ASSERT_TRUE(capture_world(sim, gen) == seen[20]);
        ASSERT_FALSE(timeline.take_damage());
        timeline.seek(90, sim, gen);
        ASSERT_TRUE(capture_world(sim, gen) == seen[90]);

        timeline.seek(40, sim, gen);
        expect_begun_again_at(90, sim, seen[90], "the world kept at step 32 is damaged (");

        for (int s = 0; s < 5; ++s) {
            timeline.step(sim);
        }
        const World later = capture_world(sim, gen);
        timeline.seek(91, sim, gen);
        EXPECT_TRUE(capture_world(sim, gen) == seen[91]);
        timeline.seek(95, sim, gen);
        EXPECT_TRUE(capture_world(sim, gen) == later);
    }
}

// Replaying a step whose change is damaged takes the step back: the world stays at the step
// before, and goes on live from there.
TEST_F(DamagedTimelineTest, ADamagedChangeStopsTheReplayBeforeIt) {
    ParticleSimulation sim = scenes::every_material_painted({64, 32});
    const std::vector<World> seen = run(sim, 60, 45);
    timeline.seek(40, sim, gen);
    damage(TimelineRecords::change_at(timeline, 45), sim.get_size(), Damage::Scrambled);
    for (int s = 0; s < 4; ++s) {
        timeline.step(sim);
    }
    ASSERT_TRUE(capture_world(sim, gen) == seen[44]);
    ASSERT_FALSE(timeline.take_damage());
    timeline.step(sim);
    expect_begun_again_at(44, sim, seen[44], "the change kept at step 45 is damaged (");
    timeline.step(sim);
    EXPECT_EQ(sim.get_step_count(), 45u);
    EXPECT_EQ(timeline.last_step(), 45u);
}

}  // namespace
