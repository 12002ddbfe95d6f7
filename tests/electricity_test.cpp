#include "geometry/cell_mask.hpp"
#include "sand/particle_simulation.hpp"
#include "sand/particles.hpp"
#include "support/material_world.hpp"
#include "support/probe.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace material_world;
using V = sf::Vector2i;

// The stamp of a spark made at step 0, which the conductors beside it take up at step 1.
constexpr std::uint8_t spark_at_step_zero = 1;

bool lit(const Particle& p) {
    return (p.state & spark_top_bit) != 0;
}

class Electricity : public ::testing::TestWithParam<Rules> {};

// One spark put into the end of a wire 500 cells long runs to its other end, a cell a step, and
// never back: at every step exactly one cell is sparked, the next along, and once it has reached
// the end nothing sparks again.
TEST_P(Electricity, ASparkCrossesALongWireOnceAndNeverReturns) {
    constexpr int length = 500;
    ParticleSimulation sim = build({length + 2, 3}, {{"wire", {1, 1}, {length, 1}}}, GetParam());
    ParticleSimulationProbe::cell(sim, 1, 1).state = spark_at_step_zero;
    int front = 1;
    int steps = 0;
    while (front < length && steps < 600) {
        sim.update();
        ++steps;
        std::vector<int> sparked;
        for (int x = 1; x <= length; ++x) {
            if (lit(at(sim, x, 1))) {
                sparked.push_back(x);
            }
        }
        ASSERT_EQ(sparked.size(), 1u) << "at step " << steps;
        ASSERT_EQ(sparked[0], front + 1) << "at step " << steps;
        front = sparked[0];
    }
    EXPECT_EQ(front, length);
    EXPECT_LE(steps, 600);
    for (int step = 0; step < 200; ++step) {
        sim.update();
        for (int x = 1; x <= length; ++x) {
            ASSERT_FALSE(lit(at(sim, x, 1))) << "cell " << x << " sparked again";
        }
    }
}

// A battery along the left edge drives 20 wires at once: each wire's far end sparks on every one
// of the battery's beats, all together.
TEST_P(Electricity, ABatteryDrivesTwentyWiresAtOnce) {
    constexpr int wires = 20;
    constexpr int length = 100;
    std::vector<Block> blocks = {{"battery", {0, 0}, {0, 2 * wires}}};
    for (int w = 0; w < wires; ++w) {
        blocks.push_back({"wire", {1, 2 * w + 1}, {length, 2 * w + 1}});
    }
    ParticleSimulation sim = build({length + 1, 2 * wires + 1}, blocks, GetParam());
    std::vector<int> end_sparks(wires, 0);
    for (int step = 0; step < 400; ++step) {
        sim.update();
        for (int w = 0; w < wires; ++w) {
            end_sparks[static_cast<std::size_t>(w)] += lit(at(sim, length, 2 * w + 1)) ? 1 : 0;
        }
    }
    const int beats = catalogue().traits_of(id("battery")).sparks_every;
    // From the first spark's arrival, about one a beat.
    const int expected = (400 - length) / beats;
    for (int w = 0; w < wires; ++w) {
        SCOPED_TRACE(w);
        EXPECT_GE(end_sparks[static_cast<std::size_t>(w)], expected - 1);
        EXPECT_LE(end_sparks[static_cast<std::size_t>(w)], expected + 1);
        EXPECT_EQ(end_sparks[static_cast<std::size_t>(w)], end_sparks[0]);
    }
}

// A battery, three cells of wire, `middle`, then four more of wire, on an insulating floor:
// whether a spark reaches the far end in 60 steps, and what the middle cell was like.
struct Circuit {
    const char* name;
    const char* middle;
    bool reaches;
    // A spark put into a wire above the middle at step 0 (a switch's control side).
    bool spark_above = false;
};

struct CircuitRun {
    bool reached = false;
    bool middle_lit = false;
    float hottest_middle = -1000.0f;
};

CircuitRun run_circuit(const Circuit& c, Rules rules) {
    ParticleSimulation sim = build({10, 4},
                                   {{"battery", {0, 2}, {0, 2}},
                                    {"wire", {1, 2}, {3, 2}},
                                    {c.middle, {4, 2}, {4, 2}},
                                    {"wire", {5, 2}, {8, 2}},
                                    {"insulator", {0, 3}, {9, 3}}},
                                   rules);
    if (c.spark_above) {
        place(sim, 4, 1, id("wire"));
        ParticleSimulationProbe::cell(sim, 4, 1).state = spark_at_step_zero;
    }
    CircuitRun run;
    for (int step = 0; step < 60; ++step) {
        sim.update();
        run.reached = run.reached || lit(at(sim, 8, 2));
        run.middle_lit = run.middle_lit || lit(at(sim, 4, 2));
        run.hottest_middle = std::max(run.hottest_middle, at(sim, 4, 2).temp);
    }
    return run;
}

TEST_P(Electricity, WhatConductsAndWhatDoesNot) {
    const Circuit circuits[] = {
        {"a wire", "wire", true},
        {"metal", "metal", true},
        {"salt water", "salt-water", true},
        {"mercury", "mercury", true},
        {"a heater", "heater", true},
        {"a lamp", "lamp", true},
        {"an insulator", "insulator", false},
        {"glass", "glass", false},
        {"a switch left off", "switch", false},
        {"a switch a spark from above turned on", "switch", true, true},
    };
    for (const Circuit& c : circuits) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run_circuit(c, GetParam()).reached, c.reaches);
    }
}

// The igniter turns a switch on, and again off: a spark then passes it, and then does not.
TEST_P(Electricity, TheIgniterFlipsASwitch) {
    const Circuit off = {"a switch", "switch", false};
    for (const int clicks : {0, 1, 2}) {
        SCOPED_TRACE(clicks);
        ParticleSimulation sim = build({10, 4},
                                       {{"battery", {0, 2}, {0, 2}},
                                        {"wire", {1, 2}, {3, 2}},
                                        {off.middle, {4, 2}, {4, 2}},
                                        {"wire", {5, 2}, {8, 2}},
                                        {"insulator", {0, 3}, {9, 3}}},
                                       GetParam());
        CellMask cell;
        cell.reset(sim.get_size());
        cell.mark({4, 2});
        for (int k = 0; k < clicks; ++k) {
            ASSERT_TRUE(sim.ignite_changes(cell));
            sim.ignite_cells(cell);
        }
        bool reached = false;
        for (int step = 0; step < 60; ++step) {
            sim.update();
            reached = reached || lit(at(sim, 8, 2));
        }
        EXPECT_EQ(reached, clicks == 1);
    }
}

// A lamp's drawn colour is its glow while it is sparked; a heater warms each step it is.
TEST_P(Electricity, ALampGlowsAndAHeaterWarms) {
    EXPECT_TRUE(run_circuit({"lamp", "lamp", true}, GetParam()).middle_lit);
    EXPECT_GT(run_circuit({"heater", "heater", true}, GetParam()).hottest_middle, 100.0f);
    EXPECT_LT(run_circuit({"wire", "wire", true}, GetParam()).hottest_middle, 30.0f);
}

// A spark at the end of a wire lights the gunpowder there, which burns away.
TEST_P(Electricity, ASparkLightsWhatBurns) {
    ParticleSimulation sim = build({10, 4},
                                   {{"battery", {0, 2}, {0, 2}},
                                    {"wire", {1, 2}, {3, 2}},
                                    {"gunpowder", {4, 2}, {6, 2}},
                                    {"insulator", {0, 3}, {9, 3}}},
                                   GetParam());
    for (int step = 0; step < 60; ++step) {
        sim.update();
    }
    EXPECT_EQ(count_of(sim, "gunpowder"), 0);
}

// Nothing sparks without a battery or a spark put in: a world of conductors alone stays as it is.
TEST_P(Electricity, ConductorsAloneStayQuiet) {
    ParticleSimulation sim = build(
        {12, 4},
        {{"wire", {0, 3}, {11, 3}}, {"salt-water", {0, 2}, {11, 2}}, {"lamp", {3, 1}, {8, 1}}},
        GetParam());
    for (int step = 0; step < 50; ++step) {
        sim.update();
    }
    for (const Particle& p : sim.get_cells()) {
        EXPECT_EQ(p.state, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(BothRules, Electricity, ::testing::Values(Rules::Classic, Rules::Natural),
                         [](const ::testing::TestParamInfo<Rules>& info) {
                             return std::string(rules_name(info.param));
                         });

}  // namespace
