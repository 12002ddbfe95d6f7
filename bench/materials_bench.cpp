#include "scenes.hpp"

#include "catalogue/builtin_text.hpp"
#include "catalogue/catalogue.hpp"
#include "catalogue/catalogue_builder.hpp"
#include "catalogue/catalogue_files.hpp"
#include "catalogue/catalogue_reader.hpp"
#include "support/probe.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <utility>

// The player's catalogue (the built-in materials and the further ones the program carries):
// what a world of all of them costs a step, and what reading the catalogue costs at start-up.

namespace {

constexpr int steps_per_block = 8;
constexpr unsigned seed = 99;

// Every material of the carried catalogue at once, air among them, each at its paint
// temperature, under `rules`: every mechanism runs somewhere, electricity too (batteries among
// wires and metal).
ParticleSimulation every_carried_material(sf::Vector2i size, Rules rules) {
    const Catalogue& catalogue = *carried_catalogue();
    ParticleSimulation sim(size, carried_catalogue());
    sim.set_rules(rules);
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(catalogue.count) - 1);
    for (int y = 0; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x) {
            const MaterialID material = static_cast<MaterialID>(pick(rng));
            place(sim, x, y, material, catalogue.material(material).paint_temp);
        }
    }
    return sim;
}

// A world of every carried material, under the natural rules (range 1: 1) or the classic ones
// (0), against the classic churning world, in blocks of steps
// taken in turn so that both see the machine at the same moments, each counted per particle the
// world holds as a step begins. Its time is the every-material block's; the counters give both
// and their ratio.
void BM_EveryCarriedMaterialAgainstChurning(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    using Seconds = std::chrono::duration<double>;
    scenes::register_catalogue();
    const sf::Vector2i size = scenes::grid_size(static_cast<int>(state.range(0)));
    const ParticleSimulation churning_start = scenes::churning(size);
    const ParticleSimulation every_start =
        every_carried_material(size, state.range(1) != 0 ? Rules::Natural : Rules::Classic);
    const auto particles_of = [](const ParticleSimulation& start) {
        ParticleSimulation counted = start;
        gen.seed(seed);
        double particles = 0;
        for (int step = 0; step < steps_per_block; ++step) {
            particles += static_cast<double>(counted.get_particle_count());
            counted.update();
        }
        return particles;
    };
    const double churning_particles = particles_of(churning_start);
    const double every_particles = particles_of(every_start);
    const auto block = [](const ParticleSimulation& start, ParticleSimulation& sim) {
        sim = start;
        gen.seed(seed);
        const Clock::time_point t0 = Clock::now();
        for (int step = 0; step < steps_per_block; ++step) {
            sim.update();
        }
        return Seconds(Clock::now() - t0).count();
    };
    ParticleSimulation churning = churning_start;
    ParticleSimulation every = every_start;
    double churning_seconds = 0.0;
    double every_seconds = 0.0;
    for (auto _ : state) {
        churning_seconds += block(churning_start, churning);
        const double every_block = block(every_start, every);
        every_seconds += every_block;
        state.SetIterationTime(every_block);
    }
    using C = benchmark::Counter;
    const double blocks = static_cast<double>(state.iterations());
    state.counters["churning_per_particle"] = C(churning_seconds / (blocks * churning_particles));
    state.counters["every_per_particle"] = C(every_seconds / (blocks * every_particles));
    state.counters["ratio"] =
        C((every_seconds / every_particles) / (churning_seconds / churning_particles));
}
BENCHMARK(BM_EveryCarriedMaterialAgainstChurning)
    ->Name("Update/every_carried_material_against_churning")
    ->ArgNames({"grid", "natural"})
    ->Args({0, 0})
    ->Args({2, 0})
    ->Args({0, 1})
    ->Args({2, 1})
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();

// A player's file of `count` materials, each with a reaction.
std::string players_file(int count) {
    std::string text;
    for (int k = 0; k < count; ++k) {
        std::string name = "mine-";
        for (int n = k; n > 0 || name.size() == 5; n /= 26) {
            name += static_cast<char>('a' + n % 26);
        }
        text += "[[material]]\nname = \"" + name +
                "\"\ngroup = \"powders\"\nmoves = \"powder\"\ndensity = 1.0\n"
                "color = [10, 20, 30]\ncolor_spread = 4\ntags = [\"eaten-by-acid\"]\n"
                "description = \"one of many\"\n\n[[reaction]]\na = \"" +
                name +
                "\"\nb = \"water\"\na_becomes = \"sand\"\nb_becomes = \"water\"\n"
                "chance = 0.1\n\n";
    }
    return text;
}

// What start-up does for the player's program with a file of 100 materials: reads the built-in
// file and the carried one, adds the player's file, and makes the catalogue and its step tables.
void BM_LoadCatalogueWithPlayersFile(benchmark::State& state) {
    const std::string file = players_file(100);
    for (auto _ : state) {
        RecordsRead read = read_catalogue_text(builtin_materials_text, "materials.toml");
        CatalogueRecords records = std::move(read.records);
        for (const auto& [text, name] :
             {std::pair<std::string, const char*>(carried_materials_text, "more-materials.toml"),
              std::pair<std::string, const char*>(file, "mine.toml")}) {
            CatalogueRecords added;
            const CatalogueBuild build = add_material_text(records, text, name, added);
            if (build.error) {
                state.SkipWithError(build.error->message().c_str());
                return;
            }
            append_records(records, added);
        }
        CatalogueBuild build = build_catalogue(records);
        const auto catalogue = std::make_shared<const Catalogue>(std::move(build.catalogue));
        const ParticleSimulation world({1, 1}, catalogue);
        benchmark::DoNotOptimize(&world);
    }
    state.counters["materials"] =
        static_cast<double>(build_catalogue(carried_records()).catalogue.count + 100);
}
BENCHMARK(BM_LoadCatalogueWithPlayersFile)
    ->Name("Catalogue/load_builtin_carried_and_100_players_materials")
    ->Unit(benchmark::kMillisecond);

}  // namespace
