#pragma once

#include <SFML/System/Clock.hpp>

// Frames per second, averaged over measuring windows of at least one second, so the shown value
// changes about once a second.
class FpsCounter {
public:
    // The first measuring window begins here.
    FpsCounter();

    // Counts one frame against the counter's own clock and returns the latest completed rate,
    // 0 until the first window has completed.
    float update();
    // The same count at a known time: `elapsed_seconds` is the time since the current window
    // began. A window that this call closes is not restarted here; `update()` restarts its clock
    // and the caller's next elapsed time starts again from 0.
    float update(float elapsed_seconds);

private:
    sf::Clock fps_clock;
    int frameCount;
    float fps;
};
