#include "sand/particle_simulation.hpp"
