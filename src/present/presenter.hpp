#pragma once

#include "sand/particle_simulation.hpp"

#include <SFML/Window/Window.hpp>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <type_traits>

class Timeline;

// Takes the frame loop's steps and shows the frames it draws. A world no bigger than the default
// one runs as it always has, everything on the calling thread: step, draw, show. A bigger world's
// step costs several times what showing a frame does, so there the frame just drawn is held back
// and shown while the next step runs on a thread of its own: each has a core, and a pass costs
// about the longer of the two instead of their sum. What each frame holds stays the same; a held
// frame reaches the screen one pass later.
class Presenter {
public:
    Presenter() = default;
    // Lets the step's thread go; no step runs between calls.
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // Whether a world of this size takes its steps beside the showing of its frames.
    static bool steps_beside_showing(sf::Vector2i size);

    // The pass's steps, `steps` of them (none, one or several, as the pace says), then `then()`:
    // whatever the coming frame reads of the world, done on the thread that took the steps, where
    // the world's cells are still at hand (the grid's texels: a core reading them from the other
    // core's cache slowed that core's next step by a tenth). A frame held back from the last pass
    // is shown before this returns: for a big world while the steps run. The world and gen belong
    // to the steps' thread only while this call lasts.
    template <typename Then>
    void step(sf::Window& window, ParticleSimulation& sim, int steps, Then&& then) {
        using Callable = std::remove_reference_t<Then>;
        take_steps(window, sim, steps, Job{[](void* f) { (*static_cast<Callable*>(f))(); }, &then});
    }
    void step(sf::Window& window, ParticleSimulation& sim, int steps) {
        step(window, sim, steps, [] {});
    }
    // How long the last pass's steps took, on whichever thread took them, in seconds.
    double steps_seconds() const { return last_steps_seconds; }
    // Every step from now on goes through `timeline`, which records it, or replays it in the past.
    void record_into(Timeline& timeline) { recorder = &timeline; }
    // The pass's frame is drawn in the window: it is shown now, or held for the next step.
    void frame_drawn(sf::Window& window, const ParticleSimulation& sim);

private:
    // Work handed to the step's thread without touching the heap.
    struct Job {
        void (*call)(void*);
        void* callable;
        void operator()() const { call(callable); }
    };
    void take_steps(sf::Window& window, ParticleSimulation& sim, int steps, Job then);
    // Takes the steps and times them.
    void run(ParticleSimulation& sim, int steps);

    // Starts the step's thread the first time it is wanted; false if none can be started.
    bool stepper_running();
    void show_held(sf::Window& window);
    void run_steps();

    // One step of the world: recorded when there is a timeline.
    void one_step(ParticleSimulation& sim);

    Timeline* recorder = nullptr;
    bool frame_held = false;
    bool stepper_failed = false;
    // The step's thread, started by the first big world's step, and what it is handed.
    std::thread stepper;
    std::mutex mutex;
    std::condition_variable handed_over;
    std::condition_variable stepped;
    ParticleSimulation* stepping = nullptr;
    int steps_to_take = 0;
    Job after_step{};
    bool stopping = false;
    double last_steps_seconds = 0.0;
};
