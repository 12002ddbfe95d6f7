#pragma once

#include "sand/particles.hpp"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/System/Vector2.hpp>

#include <cstddef>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

// The palette bar: one coloured square per material along an edge of the picture. Clicking a
// square selects its material.
class Sidebar {
public:
    Sidebar(std::vector<MaterialID> elements, std::vector<sf::Color> colors,
            std::string alignment = "right") {
        if (elements.size() != colors.size()) {
            // No line end: the message is the whole report, and the bar stays usable but empty.
            std::cerr << "elements and colors provided do not match";
            return;
        }
        bar_alignment = std::move(alignment);
        options.reserve(elements.size());
        for (std::size_t i = 0; i < elements.size(); ++i) {
            options.push_back(Option{elements[i], colors[i]});
        }
        shown = options.size();
    }

    // Shows only the first `count` options (all of them when there are fewer), laid out as if
    // they were the whole bar. The selection is kept even when its square is hidden: it then
    // stays selected without a band.
    void show_first(std::size_t count) { shown = count < options.size() ? count : options.size(); }
    std::size_t shown_count() const { return shown; }
    std::size_t option_count() const { return options.size(); }

    // Selects `material`, with the band on its first option, shown or not; a material without an
    // option is selected without a band. Air, selected, paints air.
    void select(MaterialID material) {
        selected_material = material;
        selected_index = -1;
        for (std::size_t i = 0; i < options.size(); ++i) {
            if (options[i].id == material) {
                selected_index = static_cast<int>(i);
                return;
            }
        }
    }

    // Puts `material` first, the others following in their order: a bar of the materials chosen
    // last. A material without an option gets one, in `color`.
    void bring_to_front(MaterialID material, sf::Color color) {
        std::size_t at = 0;
        while (at < options.size() && options[at].id != material) {
            ++at;
        }
        if (at == options.size()) {
            options.push_back(Option{material, color});
        }
        const Option chosen = options[at];
        options.erase(options.begin() + static_cast<std::ptrdiff_t>(at));
        options.insert(options.begin(), chosen);
        select(selected_material);
    }

    // mouse_pos is in picture coordinates, the ones the bar is drawn in. Returns whether the click
    // hit a square.
    bool handle_click(const sf::Vector2i& mouse_pos, sf::RenderWindow& window, int square_size,
                      int padding) {
        const sf::Vector2i area = picture_size(window);
        for (int i = 0; i < static_cast<int>(shown); ++i) {
            const sf::Vector2i corner = square_position(i, area, square_size, padding);
            const sf::IntRect rect(corner.x, corner.y, square_size, square_size);
            if (rect.contains(mouse_pos)) {
                selected_index = i;
                selected_material = options[static_cast<std::size_t>(i)].id;
                return true;
            }
        }
        // A miss, in the padding or anywhere else, keeps the previous selection.
        return false;
    }

    MaterialID get_selected_of_index() const { return selected_material; }

    void draw_sfml(sf::RenderWindow& window, int square_size, int padding) const {
        const sf::Vector2i area = picture_size(window);
        const sf::Vector2f side(static_cast<float>(square_size), static_cast<float>(square_size));
        for (int i = 0; i < static_cast<int>(shown); ++i) {
            const sf::Vector2i corner = square_position(i, area, square_size, padding);
            const sf::Vector2f position(static_cast<float>(corner.x), static_cast<float>(corner.y));

            sf::RectangleShape rect(side);
            rect.setPosition(position);
            rect.setFillColor(options[static_cast<std::size_t>(i)].color);
            window.draw(rect, sf::RenderStates::Default);

            if (i == selected_index) {
                sf::RectangleShape border(side);
                border.setPosition(position);
                border.setFillColor(sf::Color(0, 0, 0, 0));
                border.setOutlineColor(sf::Color(255, 255, 255, 255));
                // Positive thickness: the band lies just outside the square and hides none of it.
                border.setOutlineThickness(3.0f);
                window.draw(border, sf::RenderStates::Default);
            }
        }
    }

private:
    struct Option {
        MaterialID id;
        sf::Color color;
    };

    std::vector<Option> options;
    std::string bar_alignment;
    // The option with the band, if any, and the material selected, which may have no option.
    int selected_index = -1;
    MaterialID selected_material = MaterialID::Air;
    // How many options, from the first, the bar shows.
    std::size_t shown = 0;

    // The bar lays itself out in the current view's units rather than in window pixels: when the
    // program letterboxes its 640 by 360 picture in a bigger window, the bar must stay on the
    // picture's edge, not on the window's. With a window's default view the two are the same.
    static sf::Vector2i picture_size(const sf::RenderWindow& window) {
        const sf::Vector2f view_size = window.getView().getSize();
        return sf::Vector2i(static_cast<int>(view_size.x), static_cast<int>(view_size.y));
    }

    // Top-left corner of option i's square. An alignment word other than the four is laid out
    // as "right", the bar's usual place. Halving truncates toward zero, so a bar longer than the
    // picture overhangs both ends equally.
    sf::Vector2i square_position(int i, sf::Vector2i area, int square_size, int padding) const {
        const int num_options = static_cast<int>(shown);
        const int bar_width = square_size + 2 * padding;
        const int bar_height = (square_size + padding) * num_options + padding;
        const int along = padding + (square_size + padding) * i;

        if (bar_alignment == "top") {
            return {(area.x - bar_height) / 2 + along, padding};
        }
        if (bar_alignment == "bottom") {
            return {(area.x - bar_height) / 2 + along, area.y - bar_width + padding};
        }
        if (bar_alignment == "left") {
            return {padding, (area.y - bar_height) / 2 + along};
        }
        return {area.x - bar_width + padding, (area.y - bar_height) / 2 + along};
    }
};
