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

}  // namespace
