#include "timeline/timeline.hpp"

#include "scenes.hpp"
#include "support/catalogue.hpp"
#include "support/probe.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <map>
#include <utility>
#include <vector>

namespace {

using M = MaterialID;
using V = sf::Vector2i;

// What is done to the world at a known step, before the step from it is taken.
struct Stroke {
    std::uint64_t step;
    M material;
    V cell;
    int size;
};

class TimelineTest : public CatalogueTest {
protected:
    void SetUp() override { gen.seed(2027); }

    // Runs `steps` recorded steps from `sim`, with `strokes` painted and the rules switched at
    // the steps they name; returns the world of every step as it was right before its step.
    std::map<std::uint64_t, World> run(ParticleSimulation& sim, std::uint64_t steps,
                                       const std::vector<Stroke>& strokes,
                                       std::uint64_t switch_rules_at = UINT64_MAX) {
        std::map<std::uint64_t, World> seen;
        timeline.restart(sim, gen.get_state());
        for (std::uint64_t s = 0; s <= steps; ++s) {
            const std::uint64_t step = sim.get_step_count();
            for (const Stroke& stroke : strokes) {
                if (stroke.step == step) {
                    sim.brush_at_cell(stroke.size, stroke.cell, stroke.material);
                }
            }
            if (step == switch_rules_at) {
                sim.set_rules(sim.get_rules() == Rules::Classic ? Rules::Natural : Rules::Classic);
            }
            seen[step] = capture_world(sim, gen);
            if (s < steps) {
                timeline.step(sim);
            }
        }
        return seen;
    }

    Timeline timeline;
};

// Shown step by step from the newest back to the oldest, as playing backwards goes (a frame's
// budget of one step at a time), every world is the one that was there; stepping on from the
// oldest replays every stroke and ends where the run ended.
TEST_F(TimelineTest, BackwardsAndForwardAgainGiveEveryStepExactly) {
    struct Case {
        const char* name;
        ParticleSimulation (*scene)(V);
        V size;
        Rules rules;
    };
    const Case cases[] = {
        {"every material, classic", scenes::every_material, {64, 32}, Rules::Classic},
        {"every material painted, natural",
         scenes::every_material_painted,
         {64, 32},
         Rules::Natural},
        {"fire, 200 by 40", scenes::large_fire, {200, 40}, Rules::Natural},
    };
    const std::vector<Stroke> strokes = {
        {0, M::Sand, {10, 3}, 4},   {5, M::Water, {30, 2}, 6}, {31, M::Air, {20, 20}, 8},
        {32, M::Lava, {40, 5}, 3},  {32, M::Ice, {50, 5}, 3},  {77, M::Fire, {5, 25}, 5},
        {150, M::Seed, {60, 1}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gen.seed(2027);
        ParticleSimulation sim = c.scene(c.size);
        sim.set_rules(c.rules);
        const std::uint64_t n = 170;
        const std::map<std::uint64_t, World> seen = run(sim, n, strokes, 100);
        ASSERT_EQ(timeline.first_step(), 0u);
        ASSERT_EQ(timeline.last_step(), n);

        for (std::uint64_t t = n; t-- > 0;) {
            int frames = 0;
            while (!timeline.prepare(t, 1)) {
                ASSERT_LT(++frames, 40);
            }
            timeline.show(t, sim, gen);
            ASSERT_EQ(timeline.position(), t);
            ASSERT_TRUE(capture_world(sim, gen) == seen.at(t)) << "rewound to step " << t;
        }
        EXPECT_TRUE(timeline.in_past());
        for (std::uint64_t t = 0; t < n; ++t) {
            timeline.step(sim);
            ASSERT_TRUE(capture_world(sim, gen) == seen.at(t + 1)) << "replayed step " << t + 1;
        }
        EXPECT_FALSE(timeline.in_past());
        EXPECT_EQ(timeline.last_step(), n);
        // Live again: the next step is new.
        timeline.step(sim);
        EXPECT_EQ(timeline.last_step(), n + 1);
    }
}

// What a natural world holds besides its cells' materials, temperatures and colours: its seed,
// each particle's velocity and the air, set by hand at the start and again in the middle of the
// run (the wind, a blast). Every step rewound to, and every step replayed, is the whole world
// that was there.
void stir(ParticleSimulation& sim, std::uint64_t step) {
    sim.set_seed(0x5eed0000u + step);
    AirField air = sim.get_air();
    for (std::size_t k = 0; k < air.cells(); ++k) {
        air.pressure[k] = static_cast<float>((k * 7 + step) % 11) - 5.0f;
        air.flow_x[k] = 0.5f * static_cast<float>(k % 3);
        air.flow_y[k] = -0.25f * static_cast<float>(step % 5);
    }
    sim.set_air(std::move(air));
    for (int x = 0; x < 64; x += 3) {
        Particle& cell = ParticleSimulationProbe::cell(sim, x, static_cast<int>(step % 32));
        cell.velocity_x = static_cast<std::int8_t>(x - 32);
        cell.velocity_y = static_cast<std::int8_t>(step % 100);
    }
}

TEST_F(TimelineTest, RewindAndReplayKeepTheSeedVelocitiesAndAir) {
    ParticleSimulation sim = scenes::every_material_painted({64, 32});
    sim.set_rules(Rules::Natural);
    stir(sim, 0);
    timeline.restart(sim, gen.get_state());
    std::map<std::uint64_t, World> seen;
    const std::uint64_t n = 90;
    for (std::uint64_t s = 0; s <= n; ++s) {
        if (s == 40 || s == 70) {
            stir(sim, s);
        }
        seen[s] = capture_world(sim, gen);
        if (s < n) {
            timeline.step(sim);
        }
    }
    ASSERT_FALSE(seen.at(n).air.at_rest());
    for (const std::uint64_t t : {89u, 70u, 69u, 41u, 40u, 39u, 0u, 33u}) {
        timeline.seek(t, sim, gen);
        ASSERT_TRUE(capture_world(sim, gen) == seen.at(t)) << "sought step " << t;
    }
    for (std::uint64_t t = 33; t < n; ++t) {
        timeline.step(sim);
        ASSERT_TRUE(capture_world(sim, gen) == seen.at(t + 1)) << "replayed step " << t + 1;
    }
}

// Jumps anywhere in the span, back and forth, each give the world that was there.
TEST_F(TimelineTest, SeeksAnywhereExactly) {
    ParticleSimulation sim = scenes::every_material_painted({96, 48});
    const std::map<std::uint64_t, World> seen =
        run(sim, 130, {{3, M::Oil, {20, 10}, 6}, {64, M::Fire, {20, 12}, 3}});
    for (const std::uint64_t t : {129u, 0u, 64u, 63u, 65u, 96u, 31u, 32u, 130u, 1u}) {
        timeline.seek(t, sim, gen);
        ASSERT_TRUE(capture_world(sim, gen) == seen.at(t)) << "sought step " << t;
    }
}

// Painting at a past step drops the steps after it; going on from there is a new run from the
// painted world, and undo's whole world at a kept step is a change there like any other.
TEST_F(TimelineTest, ChangingThePastStartsANewFuture) {
    ParticleSimulation sim = scenes::every_material({64, 32});
    sim.set_rules(Rules::Natural);
    const std::map<std::uint64_t, World> seen = run(sim, 120, {{10, M::Sand, {8, 4}, 5}});

    timeline.seek(70, sim, gen);
    sim.brush_at_cell(6, {30, 10}, M::Water);
    World painted = capture_world(sim, gen);
    timeline.observe(sim, gen.get_state());
    EXPECT_EQ(timeline.last_step(), 70u);
    EXPECT_FALSE(timeline.in_past());

    // The same by hand, without a timeline.
    ParticleSimulation by_hand({1, 1});
    Mt19937 saved = gen;
    restore_world(painted, by_hand, gen);
    for (int s = 0; s < 40; ++s) {
        by_hand.update();
    }
    const World expected = capture_world(by_hand, gen);
    gen = saved;
    for (int s = 0; s < 40; ++s) {
        timeline.step(sim);
    }
    EXPECT_TRUE(capture_world(sim, gen) == expected);
    EXPECT_EQ(timeline.last_step(), 110u);

    // Back before the paint, the old world is there; at the painted step, the painted one.
    timeline.seek(69, sim, gen);
    EXPECT_TRUE(capture_world(sim, gen) == seen.at(69));
    timeline.seek(70, sim, gen);
    EXPECT_TRUE(capture_world(sim, gen) == painted);

    // An undo puts in the world of a kept step: the future after it goes.
    restore_world(seen.at(40), sim, gen);
    timeline.observe(sim, gen.get_state());
    EXPECT_EQ(timeline.position(), 40u);
    EXPECT_EQ(timeline.last_step(), 40u);
    timeline.step(sim);
    timeline.seek(40, sim, gen);
    EXPECT_TRUE(capture_world(sim, gen) == seen.at(40));

    // A world of another size, or of a step beyond the span, starts a new timeline.
    ParticleSimulation other = scenes::every_material({32, 16});
    timeline.observe(other, gen.get_state());
    EXPECT_EQ(timeline.first_step(), 0u);
    EXPECT_EQ(timeline.last_step(), 0u);
    restore_world(seen.at(100), sim, gen);
    timeline.observe(sim, gen.get_state());
    EXPECT_EQ(timeline.first_step(), 100u);
    EXPECT_EQ(timeline.last_step(), 100u);
}

// Nothing changes, nothing is recorded: a frame that takes no step and paints nothing keeps the
// future, as a save does.
TEST_F(TimelineTest, LookingChangesNothing) {
    ParticleSimulation sim = scenes::churning({64, 32});
    run(sim, 60, {});
    timeline.seek(20, sim, gen);
    const std::size_t records = timeline.record_bytes();
    for (int i = 0; i < 5; ++i) {
        timeline.observe(sim, gen.get_state());
    }
    EXPECT_EQ(timeline.last_step(), 60u);
    EXPECT_EQ(timeline.record_bytes(), records);
}

// The largest world, painted on all the time: the timeline never holds more than its limit, and
// drops its oldest steps to stay there. (The limit is lowered so that a few seconds reach it.)
TEST_F(TimelineTest, StaysWithinItsMemoryOnTheLargestWorld) {
    const std::size_t limit = Timeline::worlds_at_hand_bytes({576, 288}) + (std::size_t{3} << 19);
    Timeline bounded(limit);
    ParticleSimulation sim = scenes::settled_sand({576, 288});
    bounded.restart(sim, gen.get_state());
    std::size_t most = 0;
    const int steps = 1200;
    for (int s = 0; s < steps; ++s) {
        sim.brush_at_cell(10, {(s * 7) % 576, (s * 3) % 288}, s % 2 ? M::Sand : M::Air);
        bounded.step(sim);
        if (s % 400 == 0) {
            bounded.seek(bounded.last_step() - 40, sim, gen);
            bounded.seek(bounded.last_step(), sim, gen);
        }
        most = std::max(most, bounded.memory_bytes());
        ASSERT_LE(bounded.memory_bytes(), limit) << "after step " << s;
    }
    EXPECT_GT(bounded.first_step(), 0u);
    EXPECT_GT(bounded.last_step() - bounded.first_step(), 200u);
    std::cout << "span " << bounded.last_step() - bounded.first_step() << " steps, most "
              << most / (1 << 20) << " MiB of " << limit / (1 << 20) << '\n';
}

// Painting on and on at one step, never stepping, is held to the limit too: the changes of that
// one step cannot be dropped, so the timeline begins again at the painted world.
TEST_F(TimelineTest, PaintingWithoutStepsStaysWithinItsMemory) {
    const std::size_t limit = std::size_t{3} << 20;
    Timeline bounded(limit);
    ParticleSimulation sim = scenes::every_material_painted({64, 32});
    bounded.restart(sim, gen.get_state());
    for (int s = 0; s < 100; ++s) {
        bounded.step(sim);
    }
    for (int s = 0; s < 3000; ++s) {
        sim.brush_at_cell(20, {(s * 7) % 64, (s * 3) % 32}, s % 2 ? M::Water : M::Air);
        bounded.observe(sim, gen.get_state());
        ASSERT_LE(bounded.memory_bytes(), limit) << "after stroke " << s;
    }
    EXPECT_EQ(bounded.first_step(), 100u);
    EXPECT_EQ(bounded.last_step(), 100u);
    // What it keeps is still exact.
    const World painted = capture_world(sim, gen);
    bounded.step(sim);
    bounded.seek(100, sim, gen);
    EXPECT_TRUE(capture_world(sim, gen) == painted);
}

}  // namespace
