// Cost of drawing: the grid alone into an off-screen picture, and one whole frame of the program
// in a real window, for the default world and the largest, each against the same work with the
// grid drawn one square shape per cell; and the largest world's frame against the default's,
// taken in turn in one run. Needs an X display; run from the repository root, where
// fonts/Arial.ttf is.
#include "app/command_line.hpp"
#include "gl/held_context.hpp"
#include "guide/key_guide.hpp"
#include "overlay/overlay.hpp"
#include "picture/cell_colors.hpp"
#include "picture/grid_picture.hpp"
#include "present/presenter.hpp"
#include "scenes.hpp"
#include "session/bindings.hpp"
#include "shared_picture.hpp"
#include "status/status_line.hpp"
#include "support/per_cell_drawing.hpp"
#include "tunables/tunables.hpp"
#include "ui/palette.hpp"

#include <benchmark/benchmark.h>
#include <SFML/Graphics.hpp>

#include <chrono>
#include <random>

namespace {

using P = ParticleSimulationProbe;

const sf::Vector2i largest_world(tunables.largest_columns, tunables.largest_rows);

// The worlds the drawing is measured on: the program's default and the largest it makes.
sf::Vector2i world(const benchmark::State& state) {
    return state.range(0) == 0 ? default_world_size : largest_world;
}

void worlds(benchmark::internal::Benchmark* b) {
    b->ArgName("world")->DenseRange(0, 1)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

// A full grid: every cell sand with its own colour and a spread of temperatures.
ParticleSimulation full_grid(sf::Vector2i size) {
    scenes::register_catalogue();
    ParticleSimulation sim(size);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> channel(0, 255);
    std::uniform_real_distribution<float> temp(-273.0f, 5000.0f);
    for (int x = 0; x < size.x; ++x) {
        for (int y = 0; y < size.y; ++y) {
            Particle& p = P::cell(sim, x, y);
            p.material = MaterialID::Sand;
            p.temp = temp(rng);
            p.color = sf::Color(channel(rng), channel(rng), channel(rng));
        }
    }
    return sim;
}

// The window is made once and never destroyed: were the last GL resource released between runs,
// the X connection would close with it.
sf::RenderWindow& shared_window() {
    static sf::RenderWindow* const window = [] {
        auto* w = new sf::RenderWindow(sf::VideoMode(640, 360, 32), "Siltbox", sf::Style::Default);
        w->setFramerateLimit(0);
        w->setVerticalSyncEnabled(false);
        // As the program holds it, from its window's creation on.
        new HeldGlContext;
        return w;
    }();
    return *window;
}

void draw_grid(const ParticleSimulation& sim, sf::RenderTarget& target, GridPicture& picture) {
    sim.draw_sfml(target, false, picture);
}

void draw_grid_baseline(const ParticleSimulation& sim, sf::RenderTarget& target, GridPicture&) {
    draw_grid_per_cell(sim, target, false);
}

using GridDrawing = void (*)(const ParticleSimulation&, sf::RenderTarget&, GridPicture&);

// Each iteration clears, draws and presents the picture. Real time is what counts: the software
// rasteriser finishes frames on its own threads, and queued frames throttle the caller.
template <GridDrawing draw>
void BM_DrawGrid(benchmark::State& state) {
    const ParticleSimulation sim = full_grid(world(state));
    sf::RenderTexture& target = shared_picture();
    GridPicture picture;
    for (auto _ : state) {
        target.clear(sf::Color::Black);
        draw(sim, target, picture);
        target.display();
    }
    // One read-back so that every queued frame has really been drawn.
    benchmark::DoNotOptimize(target.getTexture().copyToImage().getPixel(0, 0));
}
// The texels of the largest world's every cell, as the grid's picture works them out each frame:
// in the standard colouring (0), the temperature colouring (1) and the thermal scale (2).
void BM_CellTexels(benchmark::State& state) {
    const ParticleSimulation sim = full_grid(largest_world);
    const std::vector<Particle>& cells = sim.get_cells();
    std::vector<std::uint32_t> texels(cells.size());
    const CellColoring coloring = static_cast<CellColoring>(state.range(0));
    for (auto _ : state) {
        cell_texels(cells.data(), cells.size(), coloring, texels.data());
        benchmark::DoNotOptimize(texels.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CellTexels)
    ->Name("Texels/largest")
    ->ArgName("coloring")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_TEMPLATE(BM_DrawGrid, draw_grid)->Name("Draw/grid")->Apply(worlds);
BENCHMARK_TEMPLATE(BM_DrawGrid, draw_grid_baseline)
    ->Name("Draw/grid_per_cell_baseline")
    ->Arg(0)
    ->ArgName("world")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// One pass of the program's frame loop with no frame limit, on a churning world: a step, both
// overlay texts, then grid, brush outline, palette, texts, key guide and status line drawn in the
// program's order, and the frame shown, or for a big world held and shown beside the next step,
// as the program's presenter does. The world restarts every few frames, outside the timed part,
// so that it keeps moving.
class FrameScene {
public:
    explicit FrameScene(sf::Vector2i size)
        : start(scenes::churning(size)), sim(start), sidebar(make_palette()) {
        general_info.setPosition(15.0f, 268.0f);
        particle_info.setPosition(450.0f, 288.0f);
    }

    void restart() { sim = start; }

    // Called between timed frames.
    void keep_moving() {
        if (frames++ % frames_per_start == 0) {
            restart();
        }
    }

    // With the program's drawing, the grid's picture is prepared right after the step, as the
    // program does it.
    template <GridDrawing draw>
    void step(sf::RenderWindow& window) {
        if constexpr (draw == draw_grid) {
            presenter.step(window, sim, 1, [this] { picture.prepare(sim, false); });
        } else {
            presenter.step(window, sim, 1);
        }
    }

    template <GridDrawing draw>
    void compose_and_draw(sf::RenderWindow& window) {
        sf::Event event;
        while (window.pollEvent(event)) {
        }
        general_info.setString(
            compose_general_info("\n", "powder", "standard", 600, 0, sim.get_particle_count()));
        particle_info.setString(compose_particle_info(sim.get_particle_information(mouse_pos)));
        window.clear(sf::Color(0, 0, 0, 255));
        draw(sim, window, picture);
        sim.draw_brush_outline_sfml(window, 5, mouse_pos);
        sidebar.draw_sfml(window, palette_square_size, palette_padding);
        window.draw(particle_info, sf::RenderStates::Default);
        window.draw(general_info, sf::RenderStates::Default);
        key_guide.draw(window);
        status.draw(window);
        presenter.frame_drawn(window, sim);
    }

    template <GridDrawing draw>
    void frame(sf::RenderWindow& window) {
        step<draw>(window);
        compose_and_draw<draw>(window);
    }

    static constexpr int frames_per_start = 8;

private:
    const ParticleSimulation start;
    ParticleSimulation sim;
    Sidebar sidebar;
    GridPicture picture;
    sf::Text general_info{"", arial, 15};
    sf::Text particle_info{"", arial, 15};
    // Both hidden, as they mostly are.
    KeyGuide key_guide{arial, guide_lines()};
    StatusLine status{arial};
    Presenter presenter;
    const sf::Vector2i mouse_pos{100, 100};
    int frames = 0;
};

template <GridDrawing draw>
void BM_Frame(benchmark::State& state) {
    scenes::register_catalogue();
    sf::RenderWindow& window = shared_window();
    FrameScene scene(world(state));
    for (auto _ : state) {
        state.PauseTiming();
        scene.keep_moving();
        state.ResumeTiming();
        scene.frame<draw>(window);
    }
}
BENCHMARK_TEMPLATE(BM_Frame, draw_grid)->Name("Frame/whole")->Apply(worlds);
BENCHMARK_TEMPLATE(BM_Frame, draw_grid_baseline)
    ->Name("Frame/whole_per_cell_baseline")
    ->Arg(0)
    ->ArgName("world")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The largest world's frame against the default world's, in blocks of frames taken in turn so
// that both see the machine at the same moments: its time is the largest world's frame, and the
// counters give both frames, their ratio, and the largest frame's two parts: the step (with the
// last frame shown beside it) and the rest (the texts and the drawing). Each block restarts its
// world and begins with one untimed frame, so that the frame its first pass shows is its own.
void BM_FrameLargestAgainstDefault(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    using Seconds = std::chrono::duration<double>;
    scenes::register_catalogue();
    sf::RenderWindow& window = shared_window();
    FrameScene small(default_world_size);
    FrameScene large(largest_world);
    constexpr int block = FrameScene::frames_per_start;
    double small_total = 0.0;
    double large_step = 0.0;
    double large_rest = 0.0;
    for (auto _ : state) {
        small.restart();
        small.frame<draw_grid>(window);
        const Clock::time_point t0 = Clock::now();
        for (int f = 0; f < block; ++f) {
            small.frame<draw_grid>(window);
        }
        small_total += Seconds(Clock::now() - t0).count();

        large.restart();
        large.frame<draw_grid>(window);
        double step = 0.0;
        double rest = 0.0;
        for (int f = 0; f < block; ++f) {
            const Clock::time_point t1 = Clock::now();
            large.step<draw_grid>(window);
            const Clock::time_point t2 = Clock::now();
            large.compose_and_draw<draw_grid>(window);
            const Clock::time_point t3 = Clock::now();
            step += Seconds(t2 - t1).count();
            rest += Seconds(t3 - t2).count();
        }
        large_step += step;
        large_rest += rest;
        state.SetIterationTime((step + rest) / block);
    }
    using C = benchmark::Counter;
    const double frames = static_cast<double>(state.iterations()) * block;
    state.counters["frame_64x32"] = C(small_total / frames);
    state.counters["frame_576x288"] = C((large_step + large_rest) / frames);
    state.counters["step_576x288"] = C(large_step / frames);
    state.counters["draw_576x288"] = C(large_rest / frames);
    state.counters["ratio"] = C((large_step + large_rest) / small_total);
}
BENCHMARK(BM_FrameLargestAgainstDefault)
    ->Name("Frame/largest_against_default")
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();

}  // namespace
