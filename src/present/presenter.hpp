#pragma once

#include "sand/particle_simulation.hpp"

#include <SFML/Window/Window.hpp>

#include <condition_variable>
#include <mutex>
#include <thread>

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

    // The pass's step, taken when `run` holds. A frame held back from the last pass is shown
    // before this returns: for a big world while the step runs. The world and gen belong to the
    // step's thread only while this call lasts.
    void step(sf::Window& window, ParticleSimulation& sim, bool run);
    // The pass's frame is drawn in the window: it is shown now, or held for the next step.
    void frame_drawn(sf::Window& window, const ParticleSimulation& sim);

private:
    // Starts the step's thread the first time it is wanted; false if none can be started.
    bool stepper_running();
    void show_held(sf::Window& window);
    void run_steps();

    bool frame_held = false;
    bool stepper_failed = false;
    // The step's thread, started by the first big world's step, and what it is handed.
    std::thread stepper;
    std::mutex mutex;
    std::condition_variable handed_over;
    std::condition_variable stepped;
    ParticleSimulation* stepping = nullptr;
    bool stopping = false;
};
