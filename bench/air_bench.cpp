#include "air/air_field.hpp"
#include "scenes.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstddef>

namespace {

constexpr unsigned air_seed = 20270103;
constexpr int air_block_steps = 32;

// Air over the whole world in motion: a few broad swells of pressure of `height`, which set it
// flowing everywhere for the block's steps, and with `wind` a wind of a cell a step across it.
AirField stirred_air(sf::Vector2i size, float height, bool wind, int share = 1) {
    AirField air(size);
    for (int ay = 0; ay < air.rows / share; ++ay) {
        for (int ax = 0; ax < air.columns / share; ++ax) {
            const std::size_t k = static_cast<std::size_t>(ay * air.columns + ax);
            air.pressure[k] = height * std::sin(0.21f * static_cast<float>(ax)) *
                              std::cos(0.17f * static_cast<float>(ay));
            air.flow_x[k] = wind ? 1.0f : 0.0f;
        }
    }
    return air;
}

// The natural step of the churning world with its air in motion (range 1: gently, swells of
// pressure that push a light particle by a cell every few steps; 2: a wind that carries every
// particle along; 3: swells as strong over a quarter of the world's width and height, the air
// of a blast) against the same world with its
// air at rest (which the step skips: what the natural step cost before it had air), in blocks of
// steps taken in turn so that both see the machine at the same moments. Its time is the block with
// air; the counters give both steps' time and the share the air adds.
void BM_NaturalAirOnAgainstOff(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    using Seconds = std::chrono::duration<double>;
    scenes::register_catalogue();
    const sf::Vector2i size = scenes::grid_size(static_cast<int>(state.range(0)));
    ParticleSimulation still_start = scenes::churning(size);
    still_start.set_rules(Rules::Natural);
    ParticleSimulation moving_start = still_start;
    const bool wind = state.range(1) == 2;
    const bool blast = state.range(1) == 3;
    moving_start.set_air(
        stirred_air(size, wind || blast ? 8.0f : 1.0f, wind || blast, blast ? 4 : 1));
    const auto block = [](const ParticleSimulation& start, ParticleSimulation& sim) {
        sim = start;
        gen.seed(air_seed);
        const Clock::time_point t0 = Clock::now();
        for (int step = 0; step < air_block_steps; ++step) {
            sim.update();
        }
        return Seconds(Clock::now() - t0).count();
    };
    ParticleSimulation still = still_start;
    ParticleSimulation moving = moving_start;
    double still_seconds = 0.0;
    double moving_seconds = 0.0;
    for (auto _ : state) {
        still_seconds += block(still_start, still);
        const double moving_block = block(moving_start, moving);
        moving_seconds += moving_block;
        state.SetIterationTime(moving_block);
    }
    if (moving.get_air().at_rest()) {
        state.SkipWithError("the air came to rest within the block");
    }
    using C = benchmark::Counter;
    const double steps = static_cast<double>(state.iterations()) * air_block_steps;
    state.counters["still_step_us"] = C(1e6 * still_seconds / steps);
    state.counters["moving_step_us"] = C(1e6 * moving_seconds / steps);
    state.counters["air_adds"] = C(moving_seconds / still_seconds - 1.0);
}
BENCHMARK(BM_NaturalAirOnAgainstOff)
    ->Name("Update/churning_natural_air_on_against_off")
    ->ArgNames({"grid", "air"})
    ->Args({0, 1})
    ->Args({2, 1})
    ->Args({2, 2})
    ->Args({2, 3})
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();

}  // namespace
