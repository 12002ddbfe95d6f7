#include "sand/particle_simulation.hpp"
#include "sand/particles.hpp"

#include <SFML/Graphics.hpp>

#include <cstdlib>

int main() {
    // ---- Start-up ----------------------------------------------------------------------------
    register_material_behaviors();
    register_materials();

    int playback_speed = 0;
    sf::RenderWindow window(sf::VideoMode(640, 360, 32), "Siltbox", sf::Style::Default);
    window.setFramerateLimit(playback_speed);

    ParticleSimulation sim({64, 32});

    // ---- Frame loop --------------------------------------------------------------------------
    while (window.isOpen()) {
        // Input
        sf::Event event;
        while (window.pollEvent(event)) {
            if (event.type == sf::Event::Closed) {
                window.close();
            }
        }

        // Draw
        window.clear(sf::Color(0, 0, 0, 255));
        window.display();
    }
    return EXIT_SUCCESS;
}
