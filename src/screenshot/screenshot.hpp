#pragma once

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderWindow.hpp>

#include <ctime>
#include <string>

// What the window shows right now, at the window's size. Call it after drawing a frame and before
// display(), while the frame is still in the back buffer.
sf::Image capture_window(const sf::RenderWindow& window);

struct ScreenshotResult {
    bool saved = false;
    // The file's path, as given to the user, when saved.
    std::string file;
    // Why nothing was saved, otherwise.
    std::string error;
};

// Writes `image` as a PNG into `folder` under the first free name for the local time `when`:
// siltbox-YYYYMMDD-HHMMSS.png, then siltbox-YYYYMMDD-HHMMSS-2.png, -3 and so on for further
// screenshots in the same second. The file appears whole or not at all, and an existing file is
// never replaced.
ScreenshotResult save_screenshot(const sf::Image& image, const std::string& folder,
                                 const std::tm& when);
