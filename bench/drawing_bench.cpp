// Cost of drawing the full 64 by 32 grid into a 640 by 360 off-screen picture: the grid's own
// batched draw against one square shape per cell. Needs an X display; run from the repository
// root, where fonts/Arial.ttf is.
#include "sand/particle_simulation.hpp"
#include "support/per_cell_drawing.hpp"
#include "support/probe.hpp"

#include <benchmark/benchmark.h>
#include <SFML/Graphics.hpp>

#include <random>

namespace {

using P = ParticleSimulationProbe;

// A full grid: every cell sand with its own colour and a spread of temperatures.
ParticleSimulation full_grid() {
    register_material_behaviors();
    register_materials();
    ParticleSimulation sim({64, 32});
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> channel(0, 255);
    std::uniform_real_distribution<float> temp(-273.0f, 5000.0f);
    for (int x = 0; x < 64; ++x) {
        for (int y = 0; y < 32; ++y) {
            Particle& p = P::cell(sim, x, y);
            p.material = MaterialID::Sand;
            p.temp = temp(rng);
            p.color = sf::Color(channel(rng), channel(rng), channel(rng));
        }
    }
    return sim;
}

// One picture for every run, never destroyed: were the last GL resource released between runs,
// the X connection would close, and an Xvfb that resets on its last client drops the connection
// the next run opens.
sf::RenderTexture& shared_picture() {
    static sf::RenderTexture* const picture = [] {
        auto* texture = new sf::RenderTexture;
        texture->create(640, 360);
        return texture;
    }();
    return *picture;
}

// Each iteration clears, draws and presents the picture. Real time is what counts: the software
// rasteriser finishes frames on its own threads, and queued frames throttle the caller.
void BM_DrawGridBatched(benchmark::State& state) {
    const ParticleSimulation sim = full_grid();
    sf::RenderTexture& picture = shared_picture();
    const bool use_temp_coloring = state.range(0) != 0;
    for (auto _ : state) {
        picture.clear(sf::Color::Black);
        sim.draw_sfml(picture, use_temp_coloring);
        picture.display();
    }
    // One read-back so that every queued frame has really been drawn.
    benchmark::DoNotOptimize(picture.getTexture().copyToImage().getPixel(0, 0));
}
BENCHMARK(BM_DrawGridBatched)->ArgName("temp")->Arg(0)->Arg(1)->UseRealTime();

void BM_DrawGridPerCell(benchmark::State& state) {
    const ParticleSimulation sim = full_grid();
    sf::RenderTexture& picture = shared_picture();
    const bool use_temp_coloring = state.range(0) != 0;
    for (auto _ : state) {
        picture.clear(sf::Color::Black);
        draw_grid_per_cell(sim, picture, use_temp_coloring);
        picture.display();
    }
    benchmark::DoNotOptimize(picture.getTexture().copyToImage().getPixel(0, 0));
}
BENCHMARK(BM_DrawGridPerCell)->ArgName("temp")->Arg(0)->Arg(1)->UseRealTime();

}  // namespace
