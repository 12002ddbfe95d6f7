#include "viewport/viewport.hpp"

#include "tunables/tunables.hpp"

#include <SFML/Graphics/Rect.hpp>

#include <algorithm>
#include <cmath>

void edit_viewport(sf::RenderWindow& window, sf::View& view, const sf::Vector2f& base) {
    const sf::Vector2u size = window.getSize();
    const sf::Vector2f win(static_cast<float>(size.x), static_cast<float>(size.y));

    const float scale_float = std::min(win.x / base.x, win.y / base.y);
    // The nudge keeps an exact multiple that came out a hair low in floating point from losing a
    // whole step of magnification.
    const unsigned scale_int = static_cast<unsigned>(std::floor(scale_float + 0.000001f));
    const float used_scale = scale_int >= 1 ? static_cast<float>(scale_int) : scale_float;

    const sf::Vector2f scaled = base * used_scale;
    const sf::Vector2f vp_norm_width_height(scaled.x / win.x, scaled.y / win.y);
    const sf::Vector2f vp_norm_left_top((1.0f - vp_norm_width_height.x) / 2.0f,
                                        (1.0f - vp_norm_width_height.y) / 2.0f);

    view.setSize(base);
    view.setCenter(base * 0.5f);
    view.setViewport(sf::FloatRect(vp_norm_left_top, vp_norm_width_height));
    window.setView(view);
}

unsigned calculate_scale(sf::Vector2u size) {
    return std::min(size.x / static_cast<unsigned>(tunables.picture_width),
                    size.y / static_cast<unsigned>(tunables.picture_height));
}

sf::Vector2i map_pointer_to_picture(const sf::RenderWindow& window, sf::Vector2i pixel) {
    // The same mapping as mapPixelToCoords, but in double precision and with the division last:
    // through the view's single-precision inverse matrix a whole picture coordinate can come out
    // a hair toward zero, and cutting the fraction then lands in the neighbouring cell.
    const sf::View& view = window.getView();
    const sf::IntRect port = window.getViewport(view);
    const sf::Vector2f size = view.getSize();
    const double offset_x =
        (pixel.x - port.left) * static_cast<double>(size.x) / port.width - size.x / 2.0;
    const double offset_y =
        (pixel.y - port.top) * static_cast<double>(size.y) / port.height - size.y / 2.0;
    const double radians = view.getRotation() * 3.14159265358979323846 / 180.0;
    const double cos_a = std::cos(radians);
    const double sin_a = std::sin(radians);
    const double x = view.getCenter().x + offset_x * cos_a - offset_y * sin_a;
    const double y = view.getCenter().y + offset_x * sin_a + offset_y * cos_a;
    return sf::Vector2i(static_cast<int>(x), static_cast<int>(y));
}
