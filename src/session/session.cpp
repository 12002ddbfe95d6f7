/*
 * Builds the state that the user's actions share and adjusts it for the player's program. The
 * constructor sets the plain defaults and fits the view to the window; use_player_defaults then
 * works on a session already built, replacing its palette and key guide and choosing its material
 * and brush. report_lag passes the pace's lag on to the status line, and does not ask for it while
 * another message shows.
 */
#include "session/session.hpp"

#include "persistence/scene_file.hpp"
#include "session/bindings.hpp"
#include "ui/palette.hpp"
#include "viewport/viewport.hpp"

#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>

#include <utility>

namespace {

// The position is relative to the window, so left of it or above it is negative; a window 800 wide
// holds x from 0 to 799.
bool pointer_inside(const sf::Window& window) {
    const sf::Vector2i pointer = sf::Mouse::getPosition(window);
    const sf::Vector2u size = window.getSize();
    return pointer.x >= 0 && pointer.y >= 0 && static_cast<unsigned>(pointer.x) < size.x &&
           static_cast<unsigned>(pointer.y) < size.y;
}

}  // namespace

Session::Session(sf::RenderWindow& window, const sf::Font& font, ParticleSimulation world,
                 std::optional<std::string> scene, bool scene_loaded, bool paused)
    : window(window),
      view(window.getDefaultView()),
      font(font),
      sim(std::move(world)),
      scene(std::move(scene)),
      status(font),
      key_guide_font(font),
      key_guide(font, guide_lines()),
      start_hint(font),
      sidebar(make_palette()),
      panel(font, sim.get_catalogue_value()),
      browser(font, sim.get_catalogue_value()),
      input(window.hasFocus(), pointer_inside(window),
            sf::Keyboard::isKeyPressed(sf::Keyboard::Escape)),
      paused(paused) {
    edit_viewport(window, view, {picture_width, picture_height});
    // The member is read here, since the parameter of the same name has been moved from.
    if (this->scene) {
        status.show((scene_loaded ? "opened " : "new scene ") + scene_name(*this->scene));
    }
}

void use_player_defaults(Session& session) {
    session.sidebar = make_player_palette(session.sim.get_catalogue());
    session.key_guide = KeyGuide(session.font, player_guide_lines());
    // A message the player's program shows is read whole: it wraps rather than being cut.
    session.status.set_wrapping(true);
    // Selected only after the new palette is in place, which would otherwise replace the selection
    // with its own.
    session.sidebar.select(MaterialID::Sand);
    session.key_guide = KeyGuide(session.key_guide_font, player_guide_lines());
    session.key_guide.wrap_rows();
    session.tools.shape = BrushShape::Round;
    session.brush_size = 5;
    session.panel.offer_player_tools();
}

void report_lag(Session& session) {
    // Another message keeps its few seconds; the report waits for the line to be free.
    if (session.status.visible()) {
        return;
    }
    if (const std::optional<int> kept = session.pace.lag()) {
        session.status.show(lag_message(*kept, session.pace.rate()));
    }
}
