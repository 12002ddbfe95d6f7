// Cost of the simulation's per-frame work on the program's grid and on two larger ones.
// Run from the repository root, where fonts/Arial.ttf is.
#include "scenes.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

namespace {

// Steps timed after each restart of a scene. A 64 by 32 grid settles within a few dozen steps,
// so every iteration restarts from the same fresh scene (and the same state of gen) and times
// only the first few steps after it.
constexpr int steps_per_restart = 8;
constexpr unsigned seed = 99;

// The non-air particles a run of steps visits, counted on a copy by a sweep in the update's own
// order, with the same seed; a gas that rises into a row not yet swept is visited again. The copy
// must end exactly where the update itself ends, or the count would be of some other run.
double visits_of(const ParticleSimulation& start, unsigned seed, int steps) {
    using P = ParticleSimulationProbe;
    ParticleSimulation counted = start;
    ParticleSimulation updated = start;
    const sf::Vector2i size = P::size(start);
    double visits = 0;
    gen.seed(seed);
    for (int step = 0; step < steps; ++step) {
        for (int index = 0; index < size.x * size.y; ++index) {
            P::cell(counted, index % size.x, index / size.x).moved = false;
        }
        for (int y = size.y - 1; y >= 0; --y) {
            P::update_specials_plain(counted, y);
            for (int x = 0; x < size.x; ++x) {
                visits += P::cell(counted, x, y).material != MaterialID::Air;
                P::update_particle(counted, {x, y});
            }
        }
    }
    gen.seed(seed);
    for (int step = 0; step < steps; ++step) {
        updated.update();
    }
    for (std::size_t i = 0; i < P::cells(updated).size(); ++i) {
        const Particle& a = P::cells(counted)[i];
        const Particle& b = P::cells(updated)[i];
        if (a.material != b.material || a.temp != b.temp || a.color != b.color) {
            return -1;
        }
    }
    return visits;
}

void report_costs(benchmark::State& state, const ParticleSimulation& start, unsigned seed,
                  int steps) {
    const sf::Vector2i size = ParticleSimulationProbe::size(start);
    const double cells = static_cast<double>(size.x) * size.y * steps;
    const double visits = visits_of(start, seed, steps);
    if (visits < 0) {
        state.SkipWithError("the counting sweep went another way than the update");
        return;
    }
    using C = benchmark::Counter;
    // Seconds per item; the console prints them with SI prefixes (n for nanoseconds).
    state.counters["per_cell"] = C(cells, C::kIsIterationInvariantRate | C::kInvert);
    if (visits > 0) {
        state.counters["per_particle"] = C(visits, C::kIsIterationInvariantRate | C::kInvert);
    }
}

// Times batches of steps_per_restart steps, each from `start` afresh with gen seeded again; the
// restart itself is not timed.
void time_batches(benchmark::State& state, const ParticleSimulation& start) {
    ParticleSimulation sim = start;
    for (auto _ : state) {
        state.PauseTiming();
        sim = start;
        gen.seed(seed);
        state.ResumeTiming();
        for (int step = 0; step < steps_per_restart; ++step) {
            sim.update();
        }
    }
}

// Scenes that change while they run: restart from the fresh scene before every batch of steps.
template <ParticleSimulation (*make_scene)(sf::Vector2i)>
void BM_Update(benchmark::State& state) {
    scenes::register_catalogue();
    const ParticleSimulation start =
        make_scene(scenes::grid_size(static_cast<int>(state.range(0))));
    time_batches(state, start);
    report_costs(state, start, seed, steps_per_restart);
}

// Scenes that never change (all air, a packed pile): no restart needed.
template <ParticleSimulation (*make_scene)(sf::Vector2i)>
void BM_UpdateSteady(benchmark::State& state) {
    scenes::register_catalogue();
    const ParticleSimulation start =
        make_scene(scenes::grid_size(static_cast<int>(state.range(0))));
    ParticleSimulation sim = start;
    gen.seed(seed);
    for (auto _ : state) {
        sim.update();
    }
    // Nothing changes from step to step, so the visits of one step are those of every step.
    report_costs(state, start, seed, 1);
}

// The same scenes under the natural rules, whose newer materials' pass marks what it changes
// (see update_specials_natural). Timed per cell only: the counting sweep is the classic one.
template <ParticleSimulation (*make_scene)(sf::Vector2i)>
void BM_UpdateNatural(benchmark::State& state) {
    scenes::register_catalogue();
    ParticleSimulation start = make_scene(scenes::grid_size(static_cast<int>(state.range(0))));
    start.set_rules(Rules::Natural);
    time_batches(state, start);
    const sf::Vector2i size = ParticleSimulationProbe::size(start);
    using C = benchmark::Counter;
    state.counters["per_cell"] = C(static_cast<double>(size.x) * size.y * steps_per_restart,
                                   C::kIsIterationInvariantRate | C::kInvert);
}

void grid_sizes(benchmark::internal::Benchmark* b) {
    b->ArgName("grid")->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
}

BENCHMARK_TEMPLATE(BM_UpdateSteady, scenes::empty)->Name("Update/empty")->Apply(grid_sizes);
BENCHMARK_TEMPLATE(BM_UpdateSteady, scenes::settled_sand)
    ->Name("Update/settled_sand")
    ->Apply(grid_sizes);
BENCHMARK_TEMPLATE(BM_Update, scenes::churning)->Name("Update/churning")->Apply(grid_sizes);
BENCHMARK_TEMPLATE(BM_Update, scenes::hot)->Name("Update/hot")->Apply(grid_sizes);
BENCHMARK_TEMPLATE(BM_Update, scenes::every_material)
    ->Name("Update/every_material")
    ->Apply(grid_sizes);
BENCHMARK_TEMPLATE(BM_Update, scenes::every_material_painted)
    ->Name("Update/every_material_painted")
    ->Apply(grid_sizes);
BENCHMARK_TEMPLATE(BM_Update, scenes::large_fire)->Name("Update/large_fire")->Apply(grid_sizes);
BENCHMARK_TEMPLATE(BM_Update, scenes::cloners_filling)
    ->Name("Update/cloners_filling")
    ->Apply(grid_sizes);
BENCHMARK_TEMPLATE(BM_UpdateNatural, scenes::every_material)
    ->Name("UpdateNatural/every_material")
    ->Apply(grid_sizes);
BENCHMARK_TEMPLATE(BM_UpdateNatural, scenes::large_fire)
    ->Name("UpdateNatural/large_fire")
    ->Apply(grid_sizes);

// The churning world under the natural rules against the same world under the classic ones, in
// blocks of steps taken in turn so that both see the machine at the same moments. Both are
// counted alike: a step's time over the particles the world holds as the step begins (the
// classic Update/churning counts each visit, a rising gas's second one too). Its time is the
// natural block's; the counters give both steps per particle and their ratio.
void BM_UpdateNaturalAgainstClassic(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    using Seconds = std::chrono::duration<double>;
    scenes::register_catalogue();
    const ParticleSimulation classic_start =
        scenes::churning(scenes::grid_size(static_cast<int>(state.range(0))));
    ParticleSimulation natural_start = classic_start;
    natural_start.set_rules(Rules::Natural);
    // The particles each block's steps begin with.
    const auto particles_of = [](const ParticleSimulation& start) {
        ParticleSimulation counted = start;
        gen.seed(seed);
        double particles = 0;
        for (int step = 0; step < steps_per_restart; ++step) {
            particles += static_cast<double>(counted.get_particle_count());
            counted.update();
        }
        return particles;
    };
    const double classic_particles = particles_of(classic_start);
    const double natural_particles = particles_of(natural_start);
    const auto block = [](const ParticleSimulation& start, ParticleSimulation& sim) {
        sim = start;
        gen.seed(seed);
        const Clock::time_point t0 = Clock::now();
        for (int step = 0; step < steps_per_restart; ++step) {
            sim.update();
        }
        return Seconds(Clock::now() - t0).count();
    };
    ParticleSimulation classic = classic_start;
    ParticleSimulation natural = natural_start;
    double classic_seconds = 0.0;
    double natural_seconds = 0.0;
    for (auto _ : state) {
        classic_seconds += block(classic_start, classic);
        const double natural_block = block(natural_start, natural);
        natural_seconds += natural_block;
        state.SetIterationTime(natural_block);
    }
    using C = benchmark::Counter;
    const double blocks = static_cast<double>(state.iterations());
    state.counters["classic_per_particle"] = C(classic_seconds / (blocks * classic_particles));
    state.counters["natural_per_particle"] = C(natural_seconds / (blocks * natural_particles));
    state.counters["ratio"] =
        C((natural_seconds / natural_particles) / (classic_seconds / classic_particles));
}
BENCHMARK(BM_UpdateNaturalAgainstClassic)
    ->Name("Update/churning_natural_against_classic")
    ->ArgName("grid")
    ->Arg(0)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();

// A settled natural world (scenes::settled_lake, its chunks asleep once its first step has found
// nothing to do) against the churning one under the natural rules, in blocks of steps taken in
// turn: the time of a step per cell of each, and their ratio. Its time is the two blocks'.
void BM_NaturalSettledAgainstChurning(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    using Seconds = std::chrono::duration<double>;
    scenes::register_catalogue();
    const sf::Vector2i size = scenes::grid_size(static_cast<int>(state.range(0)));
    ParticleSimulation churning_start = scenes::churning(size);
    churning_start.set_rules(Rules::Natural);
    ParticleSimulation settled = scenes::settled_lake(size);
    settled.set_rules(Rules::Natural);
    for (int step = 0; step < 4; ++step) {
        settled.update();
    }
    ParticleSimulation churning = churning_start;
    double settled_seconds = 0.0;
    double churning_seconds = 0.0;
    for (auto _ : state) {
        Clock::time_point t0 = Clock::now();
        for (int step = 0; step < steps_per_restart; ++step) {
            settled.update();
        }
        const double settled_block = Seconds(Clock::now() - t0).count();
        churning = churning_start;
        t0 = Clock::now();
        for (int step = 0; step < steps_per_restart; ++step) {
            churning.update();
        }
        const double churning_block = Seconds(Clock::now() - t0).count();
        settled_seconds += settled_block;
        churning_seconds += churning_block;
        state.SetIterationTime(settled_block + churning_block);
    }
    using C = benchmark::Counter;
    const double cells = static_cast<double>(size.x) * size.y * steps_per_restart *
                         static_cast<double>(state.iterations());
    state.counters["settled_per_cell"] = C(settled_seconds / cells);
    state.counters["churning_per_cell"] = C(churning_seconds / cells);
    state.counters["ratio"] = C(settled_seconds / churning_seconds);
}
BENCHMARK(BM_NaturalSettledAgainstChurning)
    ->Name("UpdateNatural/settled_against_churning")
    ->ArgName("grid")
    ->Arg(0)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();

// The largest brush (51 by 51 cells) in the middle of the grid, painting sand into an empty grid.
void BM_BrushPaint(benchmark::State& state) {
    scenes::register_catalogue();
    const sf::Vector2i size = scenes::grid_size(static_cast<int>(state.range(0)));
    const ParticleSimulation start(size);
    ParticleSimulation sim = start;
    const sf::Vector2i centre = GridGeometry(size).extent() / 2;
    for (auto _ : state) {
        state.PauseTiming();
        sim = start;
        state.ResumeTiming();
        sim.brush(50, centre, MaterialID::Sand);
    }
}
BENCHMARK(BM_BrushPaint)->Name("Brush/paint_50")->Apply(grid_sizes);

// Erasing rewrites every cell of the square each time, so it needs no reset.
void BM_BrushErase(benchmark::State& state) {
    scenes::register_catalogue();
    const sf::Vector2i size = scenes::grid_size(static_cast<int>(state.range(0)));
    ParticleSimulation sim(size);
    const sf::Vector2i centre = GridGeometry(size).extent() / 2;
    for (auto _ : state) {
        sim.brush(50, centre, MaterialID::Air);
    }
}
BENCHMARK(BM_BrushErase)->Name("Brush/erase_50")->Apply(grid_sizes);

void BM_ParticleCount(benchmark::State& state) {
    scenes::register_catalogue();
    const ParticleSimulation sim =
        scenes::churning(scenes::grid_size(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        benchmark::DoNotOptimize(sim.get_particle_count());
    }
    const sf::Vector2i size = ParticleSimulationProbe::size(sim);
    state.counters["per_cell"] = benchmark::Counter(
        static_cast<double>(size.x) * size.y,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ParticleCount)->Name("Query/particle_count")->Apply(grid_sizes);

// The overlay's question about the cell under the pointer, walking over every cell in turn.
void BM_ParticleInformation(benchmark::State& state) {
    scenes::register_catalogue();
    const ParticleSimulation sim = scenes::churning({64, 32});
    int x = 0;
    int y = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sim.get_particle_information({x, y}));
        x = (x + 7) % 576;
        y = (y + 5) % 288;
    }
}
BENCHMARK(BM_ParticleInformation)->Name("Query/particle_information");

}  // namespace
