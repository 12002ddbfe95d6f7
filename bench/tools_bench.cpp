#include "scenes.hpp"
#include "tools/apply_edit.hpp"
#include "tools/fill.hpp"
#include "tools/shapes.hpp"
#include "tools/stamp.hpp"

#include <benchmark/benchmark.h>

namespace {

// Ctrl+Shift and a click on an empty world of the largest size: the region of every cell found
// and painted with sand, each cell drawing its colour. The world is emptied again outside the
// timing, so that every fill paints the whole world.
void BM_FillWholeWorld(benchmark::State& state) {
    scenes::register_catalogue();
    ParticleSimulation world({576, 288});
    RegionFill fill;
    CellMask cells;
    const Edit sand = Edit::paint(MaterialID::Sand, false);
    for (auto _ : state) {
        mark_fill(fill, world, {300, 100}, sand, cells);
        apply_action(world, cells, sand);
        benchmark::DoNotOptimize(world.get_cells().data());
        state.PauseTiming();
        world.clear();
        state.ResumeTiming();
    }
    state.counters["cells"] = static_cast<double>(cells.count());
}
BENCHMARK(BM_FillWholeWorld)->Name("Tools/fill_whole_world")->Unit(benchmark::kMillisecond);

// The region alone, without painting: the scanline fill over the largest world.
void BM_MarkWholeWorld(benchmark::State& state) {
    scenes::register_catalogue();
    const ParticleSimulation world({576, 288});
    RegionFill fill;
    CellMask cells;
    for (auto _ : state) {
        fill.mark_region(world, {300, 100}, cells);
        benchmark::DoNotOptimize(cells.count());
    }
}
BENCHMARK(BM_MarkWholeWorld)->Name("Tools/mark_region_whole_world")->Unit(benchmark::kMillisecond);

// The worst frame of a stroke: a brush of size 50 dragged across the whole largest world's
// diagonal in one frame.
void BM_StrokeAcrossTheWorld(benchmark::State& state) {
    scenes::register_catalogue();
    const BrushShape shape = state.range(0) == 0 ? BrushShape::Square : BrushShape::Round;
    CellMask cells;
    cells.reset({576, 288});
    for (auto _ : state) {
        cells.clear();
        mark_line(cells, shape, 50, {0, 0}, {575, 287});
        benchmark::DoNotOptimize(cells.count());
    }
}
BENCHMARK(BM_StrokeAcrossTheWorld)
    ->Name("Tools/brush_50_across_the_world")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// Placing a stamp writes the world whole, as a load does: a stamp of the default world's 64 by 32
// cells, and one of the whole largest world, placed on the largest world, alternately of sand and
// of rock so that every placement changes its cells.
void BM_PlaceStamp(benchmark::State& state) {
    scenes::register_catalogue();
    const sf::Vector2i size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    ParticleSimulation world({576, 288});
    ParticleSimulation source(size);
    CellMask all;
    all.reset(size);
    mark_rectangle(all, {0, 0}, size - sf::Vector2i(1, 1));
    source.paint_cells(all, MaterialID::Sand, true);
    const Stamp sand = copy_stamp(source, {0, 0}, size);
    source.paint_cells(all, MaterialID::Rock, true);
    const Stamp rock = copy_stamp(source, {0, 0}, size);
    bool which = false;
    for (auto _ : state) {
        which = !which;
        benchmark::DoNotOptimize(place_stamp(world, which ? sand : rock, {0, 0}));
    }
}
BENCHMARK(BM_PlaceStamp)
    ->Name("Tools/place_stamp")
    ->Args({64, 32})
    ->Args({576, 288})
    ->Unit(benchmark::kMillisecond);

}  // namespace
