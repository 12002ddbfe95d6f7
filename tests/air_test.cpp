#include "air/air_field.hpp"
#include "air/air_step.hpp"
#include "sand/particle_simulation.hpp"
#include "sand/particles.hpp"
#include "support/probe.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

using P = ParticleSimulationProbe;
using M = MaterialID;
using V = sf::Vector2i;

// A world of air cells alone, its solids where `solid` says, to step the air over directly.
struct AirBox {
    int width;
    int height;
    std::vector<Particle> cells;
    AirField air;
    AirWork work;
    AirTable table = make_air_table(*builtin_catalogue());

    AirBox(int width, int height)
        : width(width),
          height(height),
          cells(static_cast<std::size_t>(width * height), Particle{M::Air, 0, 0, 20.0f}),
          air(V{width, height}),
          work(air) {}

    // Rock over the world's cells [x0, x1) by [y0, y1).
    void wall(int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                cells[static_cast<std::size_t>(y * width + x)].material = M::Rock;
            }
        }
    }
    float& pressure(int ax, int ay) {
        return air.pressure[static_cast<std::size_t>(ay * air.columns + ax)];
    }
    float flow_x(int ax, int ay) const {
        return air.flow_x[static_cast<std::size_t>(ay * air.columns + ax)];
    }
    void steps(int n) {
        for (int k = 0; k < n; ++k) {
            step_air(air, work, table, cells.data(), width, height);
        }
    }
    // The pressures over the air cells [ax0, ax1) by [ay0, ay1).
    std::vector<float> pressures(int ax0, int ay0, int ax1, int ay1) {
        std::vector<float> inside;
        for (int ay = ay0; ay < ay1; ++ay) {
            for (int ax = ax0; ax < ax1; ++ax) {
                inside.push_back(pressure(ax, ay));
            }
        }
        return inside;
    }
};

double sum(const std::vector<float>& values) {
    double total = 0.0;
    for (const float v : values) {
        total += v;
    }
    return total;
}

// A room 24 by 24 cells inside walls 4 thick (air cells 1 to 6 of 8), pressure in one corner:
// it spreads through the room, keeps its sum, and none of it leaves through the walls.
TEST(Air, PressureEvensOutInAClosedRoomAndKeepsItsSum) {
    AirBox box(32, 32);
    box.wall(0, 0, 32, 4);
    box.wall(0, 28, 32, 32);
    box.wall(0, 0, 4, 32);
    box.wall(28, 0, 32, 32);
    box.pressure(1, 1) = 36.0f;
    box.steps(600);
    const std::vector<float> room = box.pressures(1, 1, 7, 7);
    EXPECT_NEAR(sum(room), 36.0, 0.05);
    const auto [low, high] = std::minmax_element(room.begin(), room.end());
    EXPECT_NEAR(*low, 1.0f, 0.05f);
    EXPECT_NEAR(*high, 1.0f, 0.05f);
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(box.pressure(k, 0), 0.0f);
        EXPECT_EQ(box.pressure(0, k), 0.0f);
    }
}

// Pressure outside a closed room never gets in; pressure in an open world leaks away over its
// edges and the air comes exactly to rest.
TEST(Air, WallsBlockItAndOpenEdgesLetItOut) {
    AirBox box(64, 32);
    box.wall(32, 0, 64, 32);
    box.wall(40, 8, 56, 24);
    // A room of air inside the rock, air cells (10..13, 2..5) hollowed out.
    for (int y = 8; y < 24; ++y) {
        for (int x = 40; x < 56; ++x) {
            box.cells[static_cast<std::size_t>(y * 64 + x)].material = M::Air;
        }
    }
    box.pressure(4, 4) = 50.0f;
    box.steps(200);
    for (const float p : box.pressures(10, 2, 14, 6)) {
        EXPECT_EQ(p, 0.0f);
    }
    box.steps(4000);
    EXPECT_TRUE(box.air.at_rest());
}

// A wall from the ceiling down, with a gap under it: pressure on its left reaches its right
// through the gap, flowing rightward there, and no air moves inside the wall.
TEST(Air, FlowsAroundAWall) {
    AirBox box(64, 32);
    box.wall(32, 0, 36, 24);  // air column 8, rows 0 to 5; rows 6 and 7 open
    for (int ay = 0; ay < 6; ++ay) {
        box.pressure(4, ay) = 20.0f;
    }
    bool gap_flows_right = false;
    float beyond = 0.0f;
    for (int k = 0; k < 40; ++k) {
        box.steps(1);
        gap_flows_right |= box.flow_x(8, 7) > 0.05f && box.flow_x(8, 6) > 0.05f;
        beyond = std::max(beyond, box.pressure(12, 4));
        for (int ay = 0; ay < 6; ++ay) {
            ASSERT_EQ(box.flow_x(8, ay), 0.0f);
            ASSERT_EQ(box.pressure(8, ay), 0.0f);
        }
    }
    EXPECT_TRUE(gap_flows_right);
    EXPECT_GT(beyond, 0.1f);
}

// The same field over the same cells gives the same bits, and a field and its mirror image
// (left for right, or top for bottom) evolve into each other's mirror images, bit for bit.
TEST(Air, StepsAreRepeatableAndMirrored) {
    const int w = 48;
    const int h = 32;
    std::mt19937 numbers(7);
    std::uniform_real_distribution<float> any(-4.0f, 4.0f);
    AirBox box(w, h);
    box.wall(8, 12, 20, 30);
    box.wall(30, 0, 33, 10);
    for (std::size_t k = 0; k < box.air.cells(); ++k) {
        box.air.pressure[k] = any(numbers);
        box.air.flow_x[k] = any(numbers);
        box.air.flow_y[k] = any(numbers);
    }
    AirBox again = box;
    AirBox across(w, h);
    AirBox upside(w, h);
    const int cols = box.air.columns;
    const int rows = box.air.rows;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const M m = box.cells[static_cast<std::size_t>(y * w + x)].material;
            across.cells[static_cast<std::size_t>(y * w + (w - 1 - x))].material = m;
            upside.cells[static_cast<std::size_t>((h - 1 - y) * w + x)].material = m;
        }
    }
    const auto at = [cols](int ax, int ay) { return static_cast<std::size_t>(ay * cols + ax); };
    for (int ay = 0; ay < rows; ++ay) {
        for (int ax = 0; ax < cols; ++ax) {
            const std::size_t k = at(ax, ay);
            const std::size_t a = at(cols - 1 - ax, ay);
            const std::size_t u = at(ax, rows - 1 - ay);
            across.air.pressure[a] = box.air.pressure[k];
            across.air.flow_x[a] = -box.air.flow_x[k];
            across.air.flow_y[a] = box.air.flow_y[k];
            upside.air.pressure[u] = box.air.pressure[k];
            upside.air.flow_x[u] = box.air.flow_x[k];
            upside.air.flow_y[u] = -box.air.flow_y[k];
        }
    }
    box.steps(60);
    again.steps(60);
    across.steps(60);
    upside.steps(60);
    ASSERT_FALSE(box.air.at_rest());
    EXPECT_TRUE(box.air == again.air);
    for (int ay = 0; ay < rows; ++ay) {
        for (int ax = 0; ax < cols; ++ax) {
            const std::size_t k = at(ax, ay);
            const std::size_t a = at(cols - 1 - ax, ay);
            const std::size_t u = at(ax, rows - 1 - ay);
            ASSERT_EQ(across.air.pressure[a], box.air.pressure[k]) << ax << "," << ay;
            ASSERT_EQ(across.air.flow_x[a], -box.air.flow_x[k]) << ax << "," << ay;
            ASSERT_EQ(across.air.flow_y[a], box.air.flow_y[k]) << ax << "," << ay;
            ASSERT_EQ(upside.air.pressure[u], box.air.pressure[k]) << ax << "," << ay;
            ASSERT_EQ(upside.air.flow_x[u], box.air.flow_x[k]) << ax << "," << ay;
            ASSERT_EQ(upside.air.flow_y[u], -box.air.flow_y[k]) << ax << "," << ay;
        }
    }
}

// The share of the flow a particle takes on: all of it for gases and light powders, less for
// heavier ones in proportion to their density, none for solids.
TEST(Air, PushOnGasesAndHeavyPowders) {
    const Catalogue& catalogue = *builtin_catalogue();
    const AirTable table = make_air_table(catalogue);
    AirField air(V{8, 8});
    air.flow_x[air.index_over(1, 1)] = 2.0f;
    air.flow_y[air.index_over(1, 1)] = -1.0f;
    const AirPush steam = air_push(air, 1, 1, table.materials[M::Steam].push_share);
    EXPECT_EQ(steam.x, 32);
    EXPECT_EQ(steam.y, -16);
    EXPECT_EQ(table.materials[M::Ash].push_share, 1.0f);
    EXPECT_EQ(table.materials[M::Rock].push_share, 0.0f);
    EXPECT_TRUE(table.materials[M::Rock].blocks);
    EXPECT_FALSE(table.materials[M::Air].blocks);
    const float sand = table.materials[M::Sand].push_share;
    const float dirt = table.materials[M::Mud].push_share;
    EXPECT_LT(sand, 0.5f);
    EXPECT_FLOAT_EQ(sand / dirt,
                    catalogue.materials[M::Mud].density / catalogue.materials[M::Sand].density);
    const AirPush heavy = air_push(air, 1, 1, sand);
    EXPECT_GT(heavy.x, 0);
    EXPECT_LT(heavy.x, steam.x / 2);
}

// The world's air after `steps` natural steps of a wind blowing rightward at `flow` cells a step
// everywhere: how far right, on average, the particles of `material` painted in a band have come.
double drift(M material, float flow, int steps) {
    ParticleSimulation sim(V{200, 40});
    sim.set_rules(Rules::Natural);
    for (int x = 20; x < 40; ++x) {
        for (int y = 15; y < 25; ++y) {
            place(sim, x, y, material, sim.paint_temperature(material));
        }
    }
    for (int k = 0; k < steps; ++k) {
        AirField& air = P::air(sim);
        std::fill(air.flow_x.begin(), air.flow_x.end(), flow);
        std::fill(air.flow_y.begin(), air.flow_y.end(), 0.0f);
        std::fill(air.pressure.begin(), air.pressure.end(), 0.0f);
        sim.update();
    }
    double total = 0.0;
    int count = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 200; ++x) {
            if (sim.get_cells()[static_cast<std::size_t>(y * 200 + x)].material == material) {
                total += x - 29.5;
                ++count;
            }
        }
    }
    return count == 0 ? 0.0 : total / count;
}

// A steady wind carries a gas along, and sand, many times heavier, a fraction as far; without
// wind sand does not drift.
TEST(Air, WindCarriesGasesFarAndHeavyPowdersLittle) {
    // A gas spreads of itself, and more to the open side than to the wall beside it: what the
    // wind adds is the drift beyond the calm one.
    const double calm_gas = drift(M::Methane, 0.0f, 40);
    const double gas = drift(M::Methane, 1.0f, 40) - calm_gas;
    const double sand = drift(M::Sand, 1.0f, 40) - drift(M::Sand, 0.0f, 40);
    EXPECT_GT(gas, 10.0);
    EXPECT_GT(sand, 3.0);
    EXPECT_LT(sand, gas / 2.5);
    EXPECT_LT(std::abs(drift(M::Sand, 0.0f, 40)), 1.0);
}

}  // namespace

namespace {

// How far the farthest powder or liquid particle lies outside the rectangle [x0, x1] by
// [y0, y1], in cells along the greater of the two axes.
int farthest_outside(const ParticleSimulation& sim, int x0, int y0, int x1, int y1) {
    const V size = sim.get_size();
    int farthest = 0;
    for (int y = 0; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x) {
            const M m = sim.get_cells()[static_cast<std::size_t>(y * size.x + x)].material;
            const BehaviorID b = sim.get_catalogue().materials[m].behavior;
            if (b != BehaviorID::Powder && b != BehaviorID::Liquid) {
                continue;
            }
            const int dx = x < x0 ? x0 - x : x > x1 ? x - x1 : 0;
            const int dy = y < y0 ? y0 - y : y > y1 ? y - y1 : 0;
            farthest = std::max(farthest, std::max(dx, dy));
        }
    }
    return farthest;
}

// A natural world 240 by 100 with a rock floor 4 thick and a heap of gunpowder 20 by 13 on it,
// lit at one end, under the built-in catalogue or `catalogue`.
ParticleSimulation gunpowder_heap(std::shared_ptr<const Catalogue> catalogue) {
    ParticleSimulation sim(V{240, 100}, std::move(catalogue));
    sim.set_rules(Rules::Natural);
    for (int y = 96; y < 100; ++y) {
        for (int x = 0; x < 240; ++x) {
            place(sim, x, y, M::Rock);
        }
    }
    for (int y = 83; y < 96; ++y) {
        for (int x = 110; x < 130; ++x) {
            place(sim, x, y, M::Gunpowder);
        }
    }
    place(sim, 110, 95, M::Gunpowder, 500.0f);
    return sim;
}

}  // namespace

// How far outside the heap's sides anything but the floor has come, and how far any powder or
// liquid has, at most over `steps` steps from the lighting.
struct Thrown {
    int anything = 0;
    int powder = 0;
};
Thrown thrown_from_heap(ParticleSimulation& sim, int steps) {
    Thrown thrown;
    for (int k = 0; k < steps; ++k) {
        sim.update();
        thrown.powder = std::max(thrown.powder, farthest_outside(sim, 110, 83, 129, 95));
        for (int y = 0; y < 96; ++y) {
            for (int x = 0; x < 240; ++x) {
                if (sim.get_cells()[static_cast<std::size_t>(y * 240 + x)].material != M::Air) {
                    thrown.anything = std::max(thrown.anything, x < 110   ? 110 - x
                                                                : x > 129 ? x - 129
                                                                          : 0);
                }
            }
        }
    }
    return thrown;
}

std::shared_ptr<const Catalogue> without_blasts() {
    auto quiet = std::make_shared<Catalogue>(*builtin_catalogue());
    quiet->materials[M::Gunpowder].natural.blast_pressure = 0.0f;
    return quiet;
}

// Lit under open sky, a heap of gunpowder throws its fire and smoke at least 30 cells out to its
// sides, and unburnt powder far beyond itself; without the blast's pressure no powder gets far.
TEST(Air, ABlastThrowsParticlesOutward) {
    for (const unsigned seed : {11u, 12u}) {
        SCOPED_TRACE(seed);
        gen.seed(seed);
        ParticleSimulation loud = gunpowder_heap(builtin_catalogue());
        const Thrown blast = thrown_from_heap(loud, 80);
        EXPECT_GE(blast.anything, 30);
        EXPECT_GE(blast.powder, 18);
        gen.seed(seed);
        ParticleSimulation quiet = gunpowder_heap(without_blasts());
        // The fire and smoke of a heap burning without a blast spread far of themselves, as
        // gases do: only how far the powder goes tells the blast.
        const Thrown calm = thrown_from_heap(quiet, 80);
        EXPECT_LT(calm.powder, 10);
    }
}

int count_in(const ParticleSimulation& sim, M material, int x0, int x1) {
    int count = 0;
    for (int y = 0; y < sim.get_size().y; ++y) {
        for (int x = x0; x <= x1; ++x) {
            count += sim.get_cells()[static_cast<std::size_t>(y * sim.get_size().x + x)].material ==
                     material;
        }
    }
    return count;
}

// A glass wall and an ice wall beside the heap break into what their rows shatter into; the same
// walls at the far end of the world stay whole, and under the classic rules, which have no air,
// nothing shatters.
TEST(Air, ABlastBreaksGlassAndIceBesideIt) {
    const Catalogue& catalogue = *builtin_catalogue();
    ASSERT_EQ(catalogue.materials[M::Glass].natural.shatters_into, M::Sand);
    ASSERT_EQ(catalogue.materials[M::Ice].natural.shatters_into, M::Snow);
    for (const Rules rules : {Rules::Natural, Rules::Classic}) {
        gen.seed(5);
        ParticleSimulation sim = gunpowder_heap(builtin_catalogue());
        for (int y = 66; y < 96; ++y) {
            for (int x : {133, 134}) {
                place(sim, x, y, M::Glass);
                place(sim, 240 - 1 - (x - 133), y, M::Glass);
            }
            for (int x : {105, 106}) {
                place(sim, x, y, M::Ice, -20.0f);
                place(sim, x - 100, y, M::Ice, -20.0f);
            }
        }
        sim.set_rules(rules);
        // Shattered ice is snow for as long as the fire leaves it.
        int snow = 0;
        for (int k = 0; k < 40; ++k) {
            sim.update();
            snow = std::max(snow, count_in(sim, M::Snow, 0, 239));
        }
        if (rules == Rules::Natural) {
            EXPECT_LT(count_in(sim, M::Glass, 131, 136), 60 / 2);
            EXPECT_LT(count_in(sim, M::Ice, 103, 108), 60 / 2);
            EXPECT_GT(snow, 10);
            EXPECT_EQ(count_in(sim, M::Ice, 5, 6), 60);
        } else {
            EXPECT_EQ(count_in(sim, M::Glass, 131, 136), 60);
            EXPECT_EQ(snow, 0);
            EXPECT_TRUE(sim.get_air().at_rest());
        }
        EXPECT_EQ(count_in(sim, M::Glass, 238, 239), 60);
    }
}
