#include "sand/particle_simulation.hpp"

#include <benchmark/benchmark.h>

namespace {

void register_catalogue() {
    register_material_behaviors();
    register_materials();
}

void BM_ParticleCount(benchmark::State& state) {
    register_catalogue();
    ParticleSimulation sim({64, 32});
    for (auto _ : state) {
        benchmark::DoNotOptimize(sim.get_particle_count());
    }
}
BENCHMARK(BM_ParticleCount);

// The 64 x 32 grid of the program, all air: the cost of the sweep itself.
void BM_UpdateEmpty(benchmark::State& state) {
    register_catalogue();
    ParticleSimulation sim({64, 32});
    for (auto _ : state) {
        sim.update();
    }
}
BENCHMARK(BM_UpdateEmpty);

// The lower half painted, sand on the left and water on the right. Every iteration starts from the
// freshly painted scene, so each one measures the same first step, with its falls and spreads.
void BM_UpdateHalfSandWater(benchmark::State& state) {
    register_catalogue();
    gen.seed(1);
    ParticleSimulation start({64, 32});
    // Size 31 reaches 15 cells from its centre, so two squares centred on the bottom row cover
    // rows 16 to 31 of columns 0 to 31 (sand) and 32 to 63 (water).
    start.brush(31, {15 * 9, 31 * 9}, MaterialID::Sand);
    start.brush(31, {16 * 9, 31 * 9}, MaterialID::Sand);
    start.brush(31, {47 * 9, 31 * 9}, MaterialID::Water);
    start.brush(31, {48 * 9, 31 * 9}, MaterialID::Water);
    if (start.get_particle_count() != 1024) {
        state.SkipWithError("the scene is not half full");
    }
    ParticleSimulation sim = start;
    for (auto _ : state) {
        state.PauseTiming();
        sim = start;
        state.ResumeTiming();
        sim.update();
    }
}
BENCHMARK(BM_UpdateHalfSandWater);

// Every cell water: nothing can move, but every cell is a full visit with a draw.
void BM_UpdateFullWater(benchmark::State& state) {
    register_catalogue();
    gen.seed(1);
    ParticleSimulation sim({64, 32});
    for (const int x : {0, 288, 575}) {
        sim.brush(50, {x, 144}, MaterialID::Water);
    }
    if (sim.get_particle_count() != 2048) {
        state.SkipWithError("the grid is not full");
    }
    for (auto _ : state) {
        sim.update();
    }
}
BENCHMARK(BM_UpdateFullWater);

// The largest brush in the middle of the grid (51 columns by all 32 rows): painting sand into air
// from an empty grid each iteration.
void BM_BrushPaint50(benchmark::State& state) {
    register_catalogue();
    const ParticleSimulation start({64, 32});
    ParticleSimulation sim = start;
    for (auto _ : state) {
        state.PauseTiming();
        sim = start;
        state.ResumeTiming();
        sim.brush(50, {288, 144}, MaterialID::Sand);
    }
}
BENCHMARK(BM_BrushPaint50);

// Erasing rewrites every cell of the square every time, so it needs no reset.
void BM_BrushErase50(benchmark::State& state) {
    register_catalogue();
    ParticleSimulation sim({64, 32});
    for (auto _ : state) {
        sim.brush(50, {288, 144}, MaterialID::Air);
    }
}
BENCHMARK(BM_BrushErase50);

}  // namespace
