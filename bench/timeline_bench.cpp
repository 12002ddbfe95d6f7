// What the timeline costs: the forward step with and without recording, side by side, and the
// frames of playing the largest world backwards.
#include "picture/grid_picture.hpp"
#include "scenes.hpp"
#include "shared_picture.hpp"
#include "timeline/timeline.hpp"

#include <SFML/Graphics/RenderTexture.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

double milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The same world stepped twice over, in turns of a block of 32 steps (one keyframe's worth):
// plainly, and through a timeline. Both start from the same world and engine, so they take the
// same steps; `ratio` is what recording adds to the step.
template <ParticleSimulation (*make_scene)(sf::Vector2i)>
void BM_RecordingCost(benchmark::State& state) {
    scenes::register_catalogue();
    const sf::Vector2i size = scenes::grid_size(static_cast<int>(state.range(0)));
    gen.seed(5);
    ParticleSimulation plain = make_scene(size);
    ParticleSimulation recorded = plain;
    Mt19937 plain_engine = gen;
    Mt19937 recorded_engine = gen;
    Timeline timeline;
    timeline.restart(recorded, recorded_engine.get_state());
    double plain_ms = 0.0;
    double recorded_ms = 0.0;
    constexpr int block = static_cast<int>(Timeline::keyframe_interval);
    for (auto _ : state) {
        const Clock::time_point a = Clock::now();
        for (int s = 0; s < block; ++s) {
            plain.update(plain_engine);
        }
        const Clock::time_point b = Clock::now();
        for (int s = 0; s < block; ++s) {
            timeline.step(recorded, recorded_engine);
        }
        const Clock::time_point c = Clock::now();
        plain_ms += milliseconds(b - a);
        recorded_ms += milliseconds(c - b);
    }
    const double steps = static_cast<double>(state.iterations()) * block;
    state.counters["plain_ms_per_step"] = plain_ms / steps;
    state.counters["recorded_ms_per_step"] = recorded_ms / steps;
    state.counters["ratio"] = recorded_ms / plain_ms;
    state.counters["timeline_MiB"] = static_cast<double>(timeline.memory_bytes()) / (1 << 20);
}
BENCHMARK_TEMPLATE(BM_RecordingCost, scenes::churning)
    ->Name("Timeline/record/churning")
    ->Arg(2)
    ->Iterations(12)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_RecordingCost, scenes::every_material_painted)
    ->Name("Timeline/record/every_material_painted")
    ->Arg(2)
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_RecordingCost, scenes::large_fire)
    ->Name("Timeline/record/large_fire")
    ->Arg(2)
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_RecordingCost, scenes::every_material_painted)
    ->Name("Timeline/record/every_material_painted")
    ->Arg(0)
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);

// Playing backwards as the window does: each frame asks for `back` steps further once the last
// are shown, makes what it can of them within the frame's 25 ms, shows them, spends what is left
// of the 25 ms on the stretch before, then works out the grid's picture and draws it. Reports the
// longest frame, the mean one and the steps gone back per second.
template <ParticleSimulation (*make_scene)(sf::Vector2i)>
void BM_Backwards(benchmark::State& state) {
    scenes::register_catalogue();
    const sf::Vector2i size = scenes::grid_size(2);
    const std::uint64_t back = static_cast<std::uint64_t>(state.range(0));
    gen.seed(5);
    ParticleSimulation sim = make_scene(size);
    Timeline timeline;
    timeline.restart(sim, gen.get_state());
    for (int s = 0; s < 400; ++s) {
        timeline.step(sim);
    }
    sf::RenderTexture& target_picture = shared_picture();
    GridPicture picture;
    double longest = 0.0;
    double total = 0.0;
    std::uint64_t gone = 0;
    std::uint64_t frames = 0;
    for (auto _ : state) {
        timeline.seek(timeline.last_step(), sim, gen);
        std::uint64_t target = timeline.position();
        const std::uint64_t end = timeline.first_step() + 8;
        while (timeline.position() > end) {
            const Clock::time_point start = Clock::now();
            const Clock::time_point deadline = start + std::chrono::milliseconds(25);
            if (target == timeline.position()) {
                target -= std::min(back, target - timeline.first_step());
            }
            if (timeline.prepare_until(target, deadline, true)) {
                gone += timeline.position() - target;
                timeline.show(target, sim, gen);
            }
            const std::uint64_t stretch = timeline.stretch_start(target);
            if (stretch > timeline.first_step()) {
                timeline.prepare_until(stretch - 1, deadline, false);
            }
            picture.prepare(sim, false);
            target_picture.clear(sf::Color::Black);
            sim.draw_sfml(target_picture, false, picture);
            target_picture.display();
            const double frame = milliseconds(Clock::now() - start);
            longest = std::max(longest, frame);
            total += frame;
            ++frames;
        }
    }
    state.counters["longest_frame_ms"] = longest;
    state.counters["mean_frame_ms"] = total / static_cast<double>(frames);
    state.counters["steps_back_per_s"] = static_cast<double>(gone) / (total / 1000.0);
}
BENCHMARK_TEMPLATE(BM_Backwards, scenes::churning)
    ->Name("Timeline/backwards/churning")
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Backwards, scenes::large_fire)
    ->Name("Timeline/backwards/large_fire")
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// How far back the timeline reaches within its memory, on the default world and on the largest:
// steps until it first drops its oldest (or 40,000, where it stops looking), and what it then
// holds.
template <ParticleSimulation (*make_scene)(sf::Vector2i)>
void BM_Span(benchmark::State& state) {
    scenes::register_catalogue();
    gen.seed(5);
    for (auto _ : state) {
        const sf::Vector2i size = scenes::grid_size(static_cast<int>(state.range(0)));
        ParticleSimulation sim = make_scene(size);
        Timeline timeline;
        timeline.restart(sim, gen.get_state());
        std::size_t most = 0;
        while (timeline.first_step() == 0 && timeline.last_step() < 40000) {
            timeline.step(sim);
            most = std::max(most, timeline.memory_bytes());
        }
        // Played back over a stretch, so that the worlds at hand count too.
        timeline.seek(timeline.last_step() - 40, sim, gen);
        timeline.seek(timeline.last_step() - 70, sim, gen);
        most = std::max(most, timeline.memory_bytes());
        state.counters["span_steps"] =
            static_cast<double>(timeline.last_step() - timeline.first_step());
        state.counters["most_MiB"] = static_cast<double>(most) / (1 << 20);
        state.counters["limit_MiB"] =
            static_cast<double>(Timeline::memory_limit_for(size)) / (1 << 20);
    }
}
BENCHMARK_TEMPLATE(BM_Span, scenes::churning)
    ->Name("Timeline/span/churning")
    ->ArgName("grid")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
