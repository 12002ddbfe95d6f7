#include "present/presenter.hpp"

#include "geometry/grid_geometry.hpp"
#include "timeline/timeline.hpp"

#include <chrono>
#include <system_error>

Presenter::~Presenter() {
    if (!stepper.joinable()) {
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    handed_over.notify_one();
    stepper.join();
}

bool Presenter::steps_beside_showing(sf::Vector2i size) {
    // At the default size a step takes a few hundredths of a millisecond, less than handing it to
    // another thread and back would.
    return static_cast<long>(size.x) * size.y >
           static_cast<long>(default_world_size.x) * default_world_size.y;
}

void Presenter::take_steps(sf::Window& window, ParticleSimulation& sim, int steps, Job then) {
    if (steps <= 0 || !steps_beside_showing(sim.get_size()) || !stepper_running()) {
        show_held(window);
        run(sim, steps);
        then();
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex);
        stepping = &sim;
        steps_to_take = steps;
        after_step = then;
    }
    handed_over.notify_one();
    show_held(window);
    std::unique_lock<std::mutex> lock(mutex);
    stepped.wait(lock, [this] { return stepping == nullptr; });
}

void Presenter::frame_drawn(sf::Window& window, const ParticleSimulation& sim) {
    frame_held = true;
    if (!steps_beside_showing(sim.get_size())) {
        show_held(window);
    }
}

bool Presenter::stepper_running() {
    if (!stepper.joinable() && !stepper_failed) {
        try {
            stepper = std::thread([this] { run_steps(); });
        } catch (const std::system_error&) {
            // No thread to be had: every step is taken here, as for a small world.
            stepper_failed = true;
        }
    }
    return stepper.joinable();
}

void Presenter::show_held(sf::Window& window) {
    if (frame_held) {
        frame_held = false;
        window.display();
    }
}

void Presenter::run(ParticleSimulation& sim, int steps) {
    if (steps <= 0) {
        last_steps_seconds = 0.0;
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < steps; ++k) {
        one_step(sim);
    }
    last_steps_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Presenter::run_steps() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        handed_over.wait(lock, [this] { return stepping != nullptr || stopping; });
        if (stopping) {
            return;
        }
        // Unlocked while the step runs: the caller meanwhile shows the held frame, then waits for
        // `stepping` to clear, and touches neither the world nor gen until it has.
        lock.unlock();
        run(*stepping, steps_to_take);
        after_step();
        lock.lock();
        stepping = nullptr;
        stepped.notify_one();
    }
}

void Presenter::one_step(ParticleSimulation& sim) {
    if (recorder != nullptr) {
        recorder->step(sim);
    } else {
        sim.update();
    }
}
