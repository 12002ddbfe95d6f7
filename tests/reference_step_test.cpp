#include "app/command_line.hpp"
#include "app/starting_world.hpp"
#include "sand/particle_simulation.hpp"
#include "sand/particles.hpp"
#include "support/catalogue.hpp"
#include "support/probe.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using P = ParticleSimulationProbe;
using M = MaterialID;
using V = sf::Vector2i;

// The step exactly as the rules of the world say it, with nothing made faster: lists built anew
// for every visit, the move drawn through std::discrete_distribution, one cell at a time. The
// program's step must leave every cell and gen exactly as this does.
class ReferenceWorld {
public:
    V size;
    std::vector<Particle> cells;

    explicit ReferenceWorld(const ParticleSimulation& sim)
        : size(sim.get_size()), cells(sim.get_cells()) {}

    void step() {
        for (Particle& cell : cells) {
            cell.moved = false;
        }
        for (int y = size.y - 1; y >= 0; --y) {
            for (int x = 0; x < size.x; ++x) {
                visit({x, y});
            }
        }
    }

    // Brushes `material` over the square of `brush_size` around a cell: columns outer, rows
    // inner; a material fills air only, air erases everything.
    void brush(int brush_size, V centre, M material) {
        const int half = brush_size / 2;
        for (int i = -half; i <= half; ++i) {
            for (int j = -half; j <= half; ++j) {
                const int index = index_of({centre.x + i, centre.y + j});
                if (index == -1) {
                    continue;
                }
                Particle& cell = cells[static_cast<std::size_t>(index)];
                if (cell.material == M::Air || material == M::Air) {
                    cell.temp = 20.0f;
                    cell.material = material;
                    cell.color = random_color(material);
                }
            }
        }
    }

private:
    int index_of(V p) const {
        if (p.x < 0 || p.x >= size.x || p.y < 0 || p.y >= size.y) {
            return -1;
        }
        return p.y * size.x + p.x;
    }
    Particle& at(int index) { return cells[static_cast<std::size_t>(index)]; }

    static V offset(int move) { return {move % 3 - 1, move / 3 - 1}; }

    void visit(V coordinate) {
        const int coordinate_index = index_of(coordinate);
        if (at(coordinate_index).material == M::Air) {
            return;
        }
        Particle particle = at(coordinate_index);
        std::vector<V> surroundings;
        for (int move = 0; move < 9; ++move) {
            const V p = coordinate + offset(move);
            if (move != 4 && index_of(p) != -1) {
                surroundings.push_back(p);
            }
        }

        // Heat exchange: a tenth of each difference from every neighbour that is not air, read
        // from the grid now, summed in order; the copy keeps its temperature.
        const float temp_transfer = 0.1f;
        float delta = 0.0f;
        for (const V& neighbor : surroundings) {
            const Particle& other = at(index_of(neighbor));
            if (other.material != M::Air) {
                delta = delta + temp_transfer * (other.temp - particle.temp);
            }
        }
        float temp = particle.temp + delta;
        temp = temp < -273.0f ? -273.0f : temp > 5000.0f ? 5000.0f : temp;
        at(coordinate_index).temp = temp;

        // Phase change, tested on the temperature from before the exchange.
        const Material& entry = materials[particle.material];
        M new_material = particle.material;
        if (particle.temp > entry.state_change_high_temp &&
            entry.state_change_high_new != particle.material) {
            new_material = entry.state_change_high_new;
            particle.temp += 5.0f;
        }
        if (particle.temp < entry.state_change_low_temp &&
            entry.state_change_low_new != particle.material) {
            new_material = entry.state_change_low_new;
            particle.temp -= 5.0f;
        }
        if (new_material != particle.material) {
            particle.material = new_material;
            particle.color = random_color(new_material);
            at(coordinate_index) = particle;
        }

        // Movement: into unmoved cells strictly lighter, with the behavior's weights.
        if (at(coordinate_index).moved) {
            return;
        }
        const Material& mover = materials[particle.material];
        const std::vector<std::uint8_t>& weights = behaviors[mover.behavior].movement_weights;
        std::vector<int> valid_moves;
        std::vector<int> valid_weights;
        for (int i = 0; i < 9; ++i) {
            const int weight = weights[static_cast<std::size_t>(i)];
            if (weight == 0) {
                continue;
            }
            if (i != 4) {
                const int index = index_of(coordinate + offset(i));
                if (index == -1 || at(index).moved ||
                    !(mover.density > materials[at(index).material].density)) {
                    continue;
                }
            }
            valid_moves.push_back(i);
            valid_weights.push_back(weight);
        }
        if (valid_moves.empty()) {
            return;
        }
        std::discrete_distribution<int> dist(valid_weights.begin(), valid_weights.end());
        const int move_index = valid_moves[static_cast<std::size_t>(dist(gen))];
        if (move_index != 4) {
            const int target = index_of(coordinate + offset(move_index));
            std::swap(at(coordinate_index), at(target));
            at(coordinate_index).moved = true;
            at(target).moved = true;
        }
    }
};

std::uint32_t bits(float value) {
    std::uint32_t b = 0;
    std::memcpy(&b, &value, sizeof b);
    return b;
}

// Steps the program's world and the reference side by side from the same engine, comparing every
// field of every cell and the engine after each step.
void expect_same_steps(ParticleSimulation& sim, int steps) {
    ReferenceWorld reference(sim);
    for (int step = 0; step < steps; ++step) {
        const Mt19937 before = gen;
        sim.update();
        const Mt19937 after_program = gen;
        gen = before;
        reference.step();
        ASSERT_TRUE(gen == after_program) << "step " << step;
        const std::vector<Particle>& cells = sim.get_cells();
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const Particle& a = cells[i];
            const Particle& b = reference.cells[i];
            ASSERT_TRUE(a.material == b.material && bits(a.temp) == bits(b.temp) &&
                        a.color == b.color && a.moved == b.moved)
                << "step " << step << ", cell " << i;
        }
    }
}

class ReferenceStep : public CatalogueTest {};

// Mixed worlds of every classic material, each at a temperature on either side of one of the
// thresholds,
// some sparse enough for long runs of air, on grids with and without an inside.
TEST_F(ReferenceStep, TheStepIsTheReferenceStepCellByCell) {
    struct Case {
        V size;
        int air_in_ten;
        int steps;
    };
    const Case cases[] = {{{64, 32}, 0, 300}, {{64, 32}, 7, 300}, {{23, 17}, 3, 300},
                          {{1, 9}, 0, 100},   {{9, 1}, 0, 100},   {{2, 2}, 0, 100}};
    // Either side of 0, 1, 100, 699, 700, 1499, 1500 and 1700 degrees, and the clamp's ends.
    const float temps[] = {-300.0f, -20.0f,  0.5f,    3.0f,    98.0f,   101.0f, 698.0f,
                           701.0f,  1498.0f, 1501.0f, 1702.0f, 4999.0f, 5100.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.x << "x" << c.size.y << ", air " << c.air_in_ten);
        std::mt19937 scene_rng(static_cast<unsigned>(c.size.x * 100 + c.size.y + c.air_in_ten));
        std::uniform_int_distribution<int> any(1, static_cast<int>(classic_material_count) - 1);
        std::uniform_int_distribution<int> tenth(0, 9);
        std::uniform_int_distribution<std::size_t> pick_temp(0, std::size(temps) - 1);
        ParticleSimulation sim(c.size);
        for (int y = 0; y < c.size.y; ++y) {
            for (int x = 0; x < c.size.x; ++x) {
                const M material =
                    tenth(scene_rng) < c.air_in_ten ? M::Air : static_cast<M>(any(scene_rng));
                place(sim, x, y, material, temps[pick_temp(scene_rng)]);
            }
        }
        gen.seed(static_cast<unsigned>(c.steps + c.air_in_ten));
        expect_same_steps(sim, c.steps);
    }
}

// What `siltbox --steps N --seed 7 --paint sand:10,5,7 --paint water:40,8,9 --paint rock:30,25,12`
// computes, stroke for stroke and step for step.
TEST_F(ReferenceStep, APaintedSeededRunIsTheReferenceWorld) {
    CommandLine command;
    command.seed = 7;
    ParticleSimulation sim = starting_world(command, std::nullopt);
    ReferenceWorld reference(sim);
    const Mt19937 seeded = gen;
    const struct {
        M material;
        sf::Vector2i cell;
        int size;
    } strokes[] = {{M::Sand, {10, 5}, 7}, {M::Water, {40, 8}, 9}, {M::Rock, {30, 25}, 12}};
    for (const auto& stroke : strokes) {
        sim.brush_at_cell(stroke.size, stroke.cell, stroke.material);
    }
    const Mt19937 painted = gen;
    gen = seeded;
    for (const auto& stroke : strokes) {
        reference.brush(stroke.size, stroke.cell, stroke.material);
    }
    ASSERT_TRUE(gen == painted);
    for (std::size_t i = 0; i < reference.cells.size(); ++i) {
        ASSERT_EQ(sim.get_cells()[i].color, reference.cells[i].color) << i;
        ASSERT_EQ(bits(sim.get_cells()[i].temp), bits(reference.cells[i].temp)) << i;
    }
    expect_same_steps(sim, 400);
}

// A particle with a single move open draws nothing: a solid among others, and a grain of powder on
// the bottom row, whose only move is to stay.
TEST_F(ReferenceStep, ASingleOpenMoveTakesNothingFromGen) {
    ParticleSimulation sim({5, 4});
    place(sim, 2, 1, M::Rock);
    place(sim, 2, 2, M::Rock);
    place(sim, 1, 1, M::Glass);
    place(sim, 0, 3, M::Sand);
    place(sim, 2, 3, M::Sand);
    place(sim, 4, 3, M::Sand);
    gen.seed(5);
    const Mt19937 before = gen;
    for (int step = 0; step < 10; ++step) {
        sim.update();
    }
    EXPECT_TRUE(gen == before);
    // The plain one-cell visit draws nothing either.
    P::update_particle(sim, {2, 1});
    P::update_particle(sim, {0, 3});
    EXPECT_TRUE(gen == before);
}

}  // namespace
