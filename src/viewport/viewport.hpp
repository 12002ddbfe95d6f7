#pragma once

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/System/Vector2.hpp>

// Shows the `base`-sized picture at the largest whole-number magnification that fits the window's
// current size, centred between equal bars; a window smaller than the picture shrinks it by the
// exact fraction that fits. `view` becomes the window's view. Call again after every resize.
void edit_viewport(sf::RenderWindow& window, sf::View& view, const sf::Vector2f& base);

// The whole-number magnification of a 640 by 360 picture in a window of `size`; 0 when the
// window is smaller than the picture in either direction.
unsigned calculate_scale(sf::Vector2u size);

// A position in window pixels as picture coordinates, through the window's current view. The
// fractions are cut toward zero, so a position just left of or above the picture still lands in
// the first row or column, as an unconverted pixel position would.
sf::Vector2i map_pointer_to_picture(const sf::RenderWindow& window, sf::Vector2i pixel);
