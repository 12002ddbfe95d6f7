#include "fonts/font_lookup.hpp"
#include "sand/particle_simulation.hpp"

// The definition of the program-wide font (declared with the world, which the font's users all
// include). Static initialisation loads it before main runs, and the program's reference to it
// links it in: a plain run stops here without a usable font, before anything else happens.
sf::Font arial = load_startup_font();
