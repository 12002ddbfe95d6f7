#pragma once

#include "screenshot/png_bands.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/System/Vector2.hpp>

#include <cstddef>
#include <ctime>
#include <functional>
#include <string>

// What the window shows right now, at the window's size. Call it after drawing a frame and before
// display(), while the frame is still in the back buffer.
sf::Image capture_window(const sf::RenderWindow& window);

// The size in pixels that `area` of the picture takes in the window through its current view.
sf::Vector2u area_pixels(const sf::RenderWindow& window, const sf::FloatRect& area);

// `area` of the picture on its own, at the scale the window shows it: `draw` draws into an
// off-screen target, on black, in picture units, and only what it draws is in the image. F2's
// picture of the world without the texts, frames and panels over it. An empty image when no
// off-screen target can be had.
sf::Image capture_area(const sf::RenderWindow& window, const sf::FloatRect& area,
                       const std::function<void(sf::RenderTarget&)>& draw);

// The same pictures a band at a time, each band drawn or read back only when the writer asks for
// it, so that a screenshot of a very large window never holds it whole. Use them at once: they
// read the window, and whatever `draw` draws, as it is when asked. An empty picture (no rows) for
// an area when no off-screen target can be had.
BandedPicture window_bands(const sf::RenderWindow& window,
                           std::size_t band_bytes = screenshot_band_bytes);
BandedPicture area_bands(const sf::RenderWindow& window, const sf::FloatRect& area,
                         std::function<void(sf::RenderTarget&)> draw,
                         std::size_t band_bytes = screenshot_band_bytes);
// An image already whole, as one band.
BandedPicture image_bands(const sf::Image& image);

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
ScreenshotResult save_screenshot(const BandedPicture& picture, const std::string& folder,
                                 const std::tm& when);
ScreenshotResult save_screenshot(const sf::Image& image, const std::string& folder,
                                 const std::tm& when);
