#include "persistence/packed_world.hpp"

#include "persistence/cell_planes.hpp"

#include <zlib.h>

#include <utility>

namespace {

// Each byte of a temperature and a colour in a plane of its own: a hundred busy strokes of the
// largest world take about a fifth less than with each cell's bytes side by side, and a keyframe
// of churning sand, water and steam a seventh less (bench/history_bench.cpp,
// bench/timeline_bench.cpp).
constexpr PlaneLayout classic_layout{FieldBytes::Apart, true};
// A natural world's particles carry velocities, which the classic rules leave at rest.
constexpr PlaneLayout natural_layout{FieldBytes::Apart, true, true};

PlaneLayout layout_for(Rules rules) {
    return rules == Rules::Natural ? natural_layout : classic_layout;
}

// The materials plane in zlib's run-length strategy, the rest in its default one. A plane of
// mixed materials is short runs between changes, which the run-length strategy stores better and
// packs faster; unpacking them takes no longer. The other planes gain from the default search
// for repeats (a painted patch's row of shades repeats a row below), and the near-constant ones
// (alphas, states) unpack faster from the default's far copies than from runs.
const std::vector<PlaneRun> classic_runs = {
    {1, Z_RLE},               // materials
    {9, Z_DEFAULT_STRATEGY},  // temperatures, colours and states
};
// The velocities are mostly 0, in runs as long as the still parts of the world.
const std::vector<PlaneRun> natural_runs = {
    {1, Z_RLE},               // materials
    {9, Z_DEFAULT_STRATEGY},  // temperatures, colours and states
    {2, Z_RLE},               // velocities
};

std::size_t cell_count(sf::Vector2i size) {
    return static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y);
}

PackedWorld pack_cells(sf::Vector2i size, const std::vector<Particle>& cells,
                       std::uint64_t step_count, const Mt19937::State& engine, Rules rules,
                       std::uint64_t seed, const AirField& air) {
    PackedWorld packed;
    packed.size = size;
    packed.step_count = step_count;
    packed.engine = engine;
    packed.rules = rules;
    packed.seed = seed;
    // The fastest level: a stroke begins with this. On a busy world of random shades and
    // spread temperatures the default level saves about a tenth and takes a third longer.
    packed.cells =
        compress_planes(cells_to_planes(cells, layout_for(rules)), cells.size(), Z_BEST_SPEED,
                        rules == Rules::Natural ? natural_runs : classic_runs);
    // Hundreds of these are kept: none holds more room than its bytes.
    packed.cells.shrink_to_fit();
    // Air without cells is air at rest over the whole world, and is packed as that: every
    // packed world has its air's bytes, and bytes emptied by damage are caught.
    packed.air = compress_planes(
        air_to_planes(air.cells() == 0 ? AirField(size) : air, FieldBytes::Apart), Z_BEST_SPEED);
    packed.air.shrink_to_fit();
    return packed;
}

}  // namespace

PackedWorld pack(const ParticleSimulation& sim, const Mt19937::State& engine) {
    return pack_cells(sim.get_size(), sim.get_cells(), sim.get_step_count(), engine,
                      sim.get_rules(), sim.get_seed(), sim.get_air());
}

PackedWorld pack(const World& world) {
    return pack_cells(world.size, world.cells, world.step_count, world.random_state, world.rules,
                      world.seed, world.air);
}

UnpackedWorld unpack(const PackedWorld& packed) {
    const std::size_t count = cell_count(packed.size);
    const PlaneLayout layout = layout_for(packed.rules);
    std::vector<std::uint8_t> planes(count * layout.bytes_per_cell());
    if (const std::optional<std::string> damage = uncompress_planes(packed.cells, planes)) {
        return {std::nullopt, *damage};
    }
    std::vector<std::uint8_t> air_planes(AirField(packed.size).cells() * air_bytes_per_cell);
    if (const std::optional<std::string> damage = uncompress_planes(packed.air, air_planes)) {
        return {std::nullopt, "the air: " + *damage};
    }
    World world;
    world.size = packed.size;
    world.step_count = packed.step_count;
    world.random_state = packed.engine;
    world.rules = packed.rules;
    world.seed = packed.seed;
    world.air = planes_to_air(air_planes.data(), packed.size, FieldBytes::Apart);
    world.cells = planes_to_cells(planes.data(), count, layout);
    return {std::move(world), {}};
}

std::size_t planes_bytes(sf::Vector2i size) {
    return cell_count(size) * natural_layout.bytes_per_cell() +
           AirField(size).cells() * air_bytes_per_cell;
}
