/*
 * Computes where a window must sit to be centred on the desktop, and moves it there.
 */
#include "app/window_placement.hpp"

#include <SFML/Window/VideoMode.hpp>

namespace {

int centred(unsigned size, unsigned screen) {
    // The comparison comes first because an unsigned difference would wrap; 800 on 1920 gives 560.
    return size >= screen ? 0 : static_cast<int>((screen - size) / 2);
}

}  // namespace

sf::Vector2i centred_position(sf::Vector2u size, sf::Vector2u screen) {
    return {centred(size.x, screen.x), centred(size.y, screen.y)};
}

void place_on_screen(sf::Window& window) {
    const sf::VideoMode desktop = sf::VideoMode::getDesktopMode();
    window.setPosition(centred_position(window.getSize(), {desktop.width, desktop.height}));
}
