#include "session/session.hpp"

#include "scene/scene_file.hpp"
#include "ui/palette.hpp"
#include "viewport/viewport.hpp"

#include <utility>

Session::Session(sf::RenderWindow& window, const sf::Font& font, ParticleSimulation world,
                 std::optional<std::string> scene, bool scene_loaded, bool paused)
    : window(window),
      view(window.getDefaultView()),
      sim(std::move(world)),
      scene(std::move(scene)),
      status(font),
      key_guide(font),
      sidebar(make_palette()),
      paused(paused) {
    edit_viewport(window, view, {picture_width, picture_height});
    if (this->scene) {
        status.show((scene_loaded ? "opened " : "new scene ") + scene_name(*this->scene));
    }
}
