// Saving and loading scenes: encoding and decoding in memory, and the whole file round, with the
// atomic save's flushes to the disk. The `bytes` counter is the size of the file.
#include "catalogue/particle_states.hpp"
#include "persistence/scene_file.hpp"
#include "persistence/scene_format.hpp"
#include "scenes.hpp"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

namespace {

// The world of the program's own size after a short session: a heap of sand and a pool of water
// in mostly empty air, 200 steps on.
World session_64x32() {
    scenes::register_catalogue();
    ParticleSimulation sim({64, 32});
    gen.seed(7);
    sim.brush_at_cell(9, {32, 4}, MaterialID::Sand);
    sim.brush_at_cell(7, {10, 2}, MaterialID::Water);
    for (int step = 0; step < 200; ++step) {
        sim.update();
    }
    return capture_world(sim, gen);
}

// The largest world after a longer session: four big strokes of sand, water, lava and rock, 300
// steps on.
World session_576x288() {
    scenes::register_catalogue();
    ParticleSimulation sim({576, 288});
    gen.seed(1);
    sim.brush_at_cell(50, {100, 20}, MaterialID::Sand);
    sim.brush_at_cell(50, {300, 20}, MaterialID::Water);
    sim.brush_at_cell(50, {450, 100}, MaterialID::Lava);
    sim.brush_at_cell(50, {200, 200}, MaterialID::Rock);
    for (int step = 0; step < 300; ++step) {
        sim.update();
    }
    return capture_world(sim, gen);
}

// The hardest case for the compressor: every cell holds a particle of a random material, with a
// temperature anywhere in that material's range and its own shade.
World busy(sf::Vector2i size) {
    scenes::register_catalogue();
    gen.seed(1);
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> pick(1, static_cast<int>(MaterialID::COUNT) - 1);
    World world;
    world.size = size;
    world.cells.resize(static_cast<std::size_t>(size.x * size.y));
    for (Particle& cell : world.cells) {
        cell.material = static_cast<MaterialID>(pick(rng));
        const TemperatureRange range = allowed_temperatures(cell.material);
        cell.temp = std::uniform_real_distribution<float>(range.lowest, range.highest)(rng);
        cell.color = random_color(cell.material);
        cell.state = initial_state(*builtin_catalogue(), cell.material);
        cell.moved = false;
    }
    world.random_state = gen.get_state();
    return world;
}

// The busy world under the natural rules, a 4.0 file: every particle moving in a random
// direction and the air astir everywhere, what the velocity planes and the air add at most.
World busy_in_motion(sf::Vector2i size) {
    World world = busy(size);
    world.rules = Rules::Natural;
    world.seed = 0x9e3779b97f4a7c15ull;
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> speed(-64, 64);
    for (Particle& cell : world.cells) {
        cell.velocity_x = static_cast<std::int8_t>(speed(rng));
        cell.velocity_y = static_cast<std::int8_t>(speed(rng));
    }
    std::uniform_real_distribution<float> stir(-4.0f, 4.0f);
    world.air = AirField(size);
    for (std::size_t k = 0; k < world.air.cells(); ++k) {
        world.air.pressure[k] = stir(rng);
        world.air.flow_x[k] = stir(rng);
        world.air.flow_y[k] = stir(rng);
    }
    return world;
}

World world_named(int index) {
    switch (index) {
        case 0:
            return session_64x32();
        case 1:
            return busy({64, 32});
        case 2:
            return busy({576, 288});
        case 3:
            return session_576x288();
        default:
            return busy_in_motion({576, 288});
    }
}

void worlds(benchmark::internal::Benchmark* b) {
    b->ArgNames({"world"});
    // 0: 64 by 32 after a session; 1: 64 by 32 busy; 2: 576 by 288 busy; 3: 576 by 288 after
    // a session; 4: 576 by 288 busy, natural and in motion.
    b->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond);
}

void BM_Encode(benchmark::State& state) {
    const World world = world_named(static_cast<int>(state.range(0)));
    std::size_t size = 0;
    for (auto _ : state) {
        const std::vector<std::uint8_t> bytes = encode_scene(world);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_Encode)->Name("Scene/encode")->Apply(worlds);

void BM_Decode(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes =
        encode_scene(world_named(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        DecodedScene decoded = decode_scene(bytes);
        benchmark::DoNotOptimize(decoded.world->cells.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_Decode)->Name("Scene/decode")->Apply(worlds);

std::string bench_file() {
    return (std::filesystem::temp_directory_path() /
            ("siltbox_scene_bench_" + std::to_string(::getpid()) + ".silt"))
        .string();
}

// What Ctrl+S costs: encoding, the temporary, its flush to the disk, the rename and the folder's
// flush.
void BM_SaveFile(benchmark::State& state) {
    const World world = world_named(static_cast<int>(state.range(0)));
    const std::string path = bench_file();
    for (auto _ : state) {
        if (save_scene_file(path, encode_scene(world))) {
            state.SkipWithError("the save failed");
            break;
        }
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
}
BENCHMARK(BM_SaveFile)->Name("Scene/save_file")->Apply(worlds)->UseRealTime();

// What Ctrl+R costs before the world is replaced: reading and checking the whole file.
void BM_LoadFile(benchmark::State& state) {
    const std::string path = bench_file();
    save_scene_file(path, encode_scene(world_named(static_cast<int>(state.range(0)))));
    for (auto _ : state) {
        SceneLoad loaded = load_scene_file(path);
        if (!loaded.world) {
            state.SkipWithError(loaded.error.c_str());
            break;
        }
        benchmark::DoNotOptimize(loaded.world->cells.data());
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
}
BENCHMARK(BM_LoadFile)->Name("Scene/load_file")->Apply(worlds)->UseRealTime();

}  // namespace
