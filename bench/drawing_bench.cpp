// Cost of drawing: the grid alone into an off-screen picture, and one whole frame of the program
// in a real window, each against the same work with the grid drawn one square shape per cell.
// Needs an X display; run from the repository root, where fonts/Arial.ttf is.
#include "guide/key_guide.hpp"
#include "overlay/overlay.hpp"
#include "scenes.hpp"
#include "status/status_line.hpp"
#include "support/per_cell_drawing.hpp"
#include "ui/palette.hpp"

#include <benchmark/benchmark.h>
#include <SFML/Graphics.hpp>

#include <random>

namespace {

using P = ParticleSimulationProbe;

// A full grid: every cell sand with its own colour and a spread of temperatures.
ParticleSimulation full_grid() {
    scenes::register_catalogue();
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

// The picture and the window are made once and never destroyed: were the last GL resource
// released between runs, the X connection would close with it.
sf::RenderTexture& shared_picture() {
    static sf::RenderTexture* const picture = [] {
        auto* texture = new sf::RenderTexture;
        texture->create(640, 360);
        return texture;
    }();
    return *picture;
}

sf::RenderWindow& shared_window() {
    static sf::RenderWindow* const window = [] {
        auto* w = new sf::RenderWindow(sf::VideoMode(640, 360, 32), "Siltbox", sf::Style::Default);
        w->setFramerateLimit(0);
        w->setVerticalSyncEnabled(false);
        return w;
    }();
    return *window;
}

void draw_grid(const ParticleSimulation& sim, sf::RenderTarget& target) {
    sim.draw_sfml(target, false);
}

void draw_grid_baseline(const ParticleSimulation& sim, sf::RenderTarget& target) {
    draw_grid_per_cell(sim, target, false);
}

using GridDrawing = void (*)(const ParticleSimulation&, sf::RenderTarget&);

// Each iteration clears, draws and presents the picture. Real time is what counts: the software
// rasteriser finishes frames on its own threads, and queued frames throttle the caller.
template <GridDrawing draw>
void BM_DrawGrid(benchmark::State& state) {
    const ParticleSimulation sim = full_grid();
    sf::RenderTexture& picture = shared_picture();
    for (auto _ : state) {
        picture.clear(sf::Color::Black);
        draw(sim, picture);
        picture.display();
    }
    // One read-back so that every queued frame has really been drawn.
    benchmark::DoNotOptimize(picture.getTexture().copyToImage().getPixel(0, 0));
}
BENCHMARK_TEMPLATE(BM_DrawGrid, draw_grid)->Name("Draw/grid")->UseRealTime();
BENCHMARK_TEMPLATE(BM_DrawGrid, draw_grid_baseline)
    ->Name("Draw/grid_per_cell_baseline")
    ->UseRealTime();

// One pass of the program's frame loop with no frame limit: a step of a churning grid, both
// overlay texts, then grid, brush outline, palette, texts, key guide and status line (both
// hidden, as they mostly are) drawn and the window presented, in the order the program draws
// them. The scene restarts every few frames so that it keeps moving.
template <GridDrawing draw>
void BM_Frame(benchmark::State& state) {
    scenes::register_catalogue();
    sf::RenderWindow& window = shared_window();
    const ParticleSimulation start = scenes::churning({64, 32});
    ParticleSimulation sim = start;
    Sidebar sidebar = make_palette();
    StatusLine status(arial);
    KeyGuide key_guide(arial);
    sf::Text general_info("", arial, 15);
    general_info.setPosition(15.0f, 268.0f);
    sf::Text particle_info("", arial, 15);
    particle_info.setPosition(450.0f, 288.0f);
    const sf::Vector2i mouse_pos(100, 100);
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % 8 == 0) {
            state.PauseTiming();
            sim = start;
            state.ResumeTiming();
        }
        sf::Event event;
        while (window.pollEvent(event)) {
        }
        sim.update();
        general_info.setString(
            compose_general_info("\n", "powder", "standard", 600, 0, sim.get_particle_count()));
        particle_info.setString(compose_particle_info(sim.get_particle_information(mouse_pos)));
        window.clear(sf::Color(0, 0, 0, 255));
        draw(sim, window);
        sim.draw_brush_outline_sfml(window, 5, mouse_pos);
        sidebar.draw_sfml(window, palette_square_size, palette_padding);
        window.draw(particle_info, sf::RenderStates::Default);
        window.draw(general_info, sf::RenderStates::Default);
        key_guide.draw(window);
        status.draw(window);
        window.display();
    }
}
BENCHMARK_TEMPLATE(BM_Frame, draw_grid)->Name("Frame/whole")->UseRealTime();
BENCHMARK_TEMPLATE(BM_Frame, draw_grid_baseline)
    ->Name("Frame/whole_per_cell_baseline")
    ->UseRealTime();

}  // namespace
