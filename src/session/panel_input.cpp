#include "session/panel_input.hpp"

#include "session/session.hpp"
#include "session/tool_input.hpp"
#include "viewport/viewport.hpp"

#include <SFML/Window/Keyboard.hpp>

#include <cstddef>
#include <optional>

namespace {

void choose(Session& session, MaterialID material) {
    choose_material(session, material);
    session.panel.close();
}

void choose_tool(Session& session, CellTool tool) {
    choose_cell_tool(session, tool);
    session.panel.close();
}

// For Enter: the material shown whose whole name is what was typed, else the first swatch
// shown (typed "salt", salt rather than basalt, which the solids show first).
void choose_first(Session& session) {
    const PanelLayout& layout = session.panel.layout();
    for (std::size_t k = 0; k < layout.swatch_count; ++k) {
        const PanelLayout::Swatch& swatch = layout.swatches[k];
        if (!swatch.tool &&
            panel_name(session.sim.get_catalogue(), swatch.material) == session.panel.typed()) {
            choose(session, swatch.material);
            return;
        }
    }
    const PanelLayout::Swatch& first = layout.swatches[0];
    if (first.tool) {
        choose_tool(session, *first.tool);
    } else {
        choose(session, first.material);
    }
}

void press(Session& session, const sf::Event::MouseButtonEvent& button) {
    // The press, and the button held on after it, belong to the panel: no painting until every
    // button is up.
    session.buttons_to_panel = true;
    const sf::Vector2i at = map_pointer_to_picture(session.window, {button.x, button.y});
    const sf::Vector2f point(static_cast<float>(at.x), static_cast<float>(at.y));
    if (const std::optional<MaterialID> material = session.panel.swatch_at(point)) {
        choose(session, *material);
    } else if (const std::optional<CellTool> tool = session.panel.tool_at(point)) {
        choose_tool(session, *tool);
    } else if (!session.panel.contains(point)) {
        session.panel.close();
    }
}

}  // namespace

void handle_panel_event(Session& session, const sf::Event& event) {
    MaterialPanel& panel = session.panel;
    switch (event.type) {
        case sf::Event::TextEntered:
            panel.type(event.text.unicode);
            break;
        case sf::Event::KeyPressed:
            if (event.key.code == sf::Keyboard::BackSpace) {
                panel.erase_letter();
            } else if (session.input.repeated()) {
                // Held Tab, Escape or Enter act once.
            } else if (event.key.code == sf::Keyboard::Tab) {
                panel.close();
            } else if (event.key.code == sf::Keyboard::Escape) {
                session.escape_closed_panel = true;
                panel.close();
            } else if (event.key.code == sf::Keyboard::Enter && panel.layout().swatch_count > 0) {
                choose_first(session);
            }
            break;
        case sf::Event::MouseButtonPressed:
            press(session, event.mouseButton);
            break;
        case sf::Event::MouseWheelScrolled:
            // The wheel over the panel scrolls its rows where they outgrow the picture.
            if (event.mouseWheelScroll.wheel == sf::Mouse::VerticalWheel) {
                const sf::Vector2i at = map_pointer_to_picture(
                    session.window, {event.mouseWheelScroll.x, event.mouseWheelScroll.y});
                if (panel.contains({static_cast<float>(at.x), static_cast<float>(at.y)})) {
                    panel.scroll(event.mouseWheelScroll.delta > 0.0f ? -1 : 1);
                }
            }
            break;
        default:
            break;
    }
}
