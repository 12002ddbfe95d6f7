#include "fps/fps.hpp"

FpsCounter::FpsCounter() : frameCount(0), fps(0.0f) {}

float FpsCounter::update() {
    const float result = update(fps_clock.getElapsedTime().asSeconds());
    // Only a call that closes the window leaves the count at 0: the count is raised first.
    if (frameCount == 0) {
        fps_clock.restart();
    }
    return result;
}

float FpsCounter::update(float elapsed_seconds) {
    ++frameCount;
    // Dividing by the measured length rather than by one second keeps an overrunning window from
    // being counted as a full second's worth of frames.
    if (elapsed_seconds >= 1.0f) {
        fps = static_cast<float>(frameCount) / elapsed_seconds;
        frameCount = 0;
    }
    return fps;
}
