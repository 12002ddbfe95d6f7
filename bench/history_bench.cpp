#include "persistence/history.hpp"
#include "scenes.hpp"

#include <benchmark/benchmark.h>

namespace {

// What the start of a stroke costs: the whole world kept, compressed. At the largest world the
// program allows this is the longest pause a stroke can make.
void BM_HistoryRecord(benchmark::State& state) {
    scenes::register_catalogue();
    const sf::Vector2i size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const ParticleSimulation world = scenes::churning(size);
    History history;
    for (auto _ : state) {
        history.record(world, gen.get_state());
    }
    state.counters["kept_bytes_per_step"] =
        static_cast<double>(history.memory_bytes()) / static_cast<double>(history.undo_steps());
}
BENCHMARK(BM_HistoryRecord)->Name("History/record")->Args({64, 32})->Args({576, 288});

// Ctrl+Z and Ctrl+Y in turn: each keeps the present and unpacks the other world.
void BM_HistoryUndoRedo(benchmark::State& state) {
    scenes::register_catalogue();
    const sf::Vector2i size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    ParticleSimulation world = scenes::churning(size);
    History history;
    history.record(world, gen.get_state());
    world.update();
    bool undoing = true;
    for (auto _ : state) {
        std::optional<World> other =
            undoing ? history.undo(world, gen.get_state()) : history.redo(world, gen.get_state());
        restore_world(std::move(*other), world, gen);
        undoing = !undoing;
    }
}
BENCHMARK(BM_HistoryUndoRedo)->Name("History/undo_or_redo")->Args({64, 32})->Args({576, 288});

}  // namespace
