#pragma once

#include "sand/particles.hpp"

#include <cstddef>
#include <string>

// The general block: five lines, the first empty while running, and no line end after the count.
std::string compose_general_info(const std::string& paused_info,
                                 const std::string& selected_identifier,
                                 const std::string& display_mode_info, int fps, int playback_speed,
                                 std::size_t particle_count);

// The cell block for the cell under the pointer; empty when the query found no cell.
std::string compose_particle_info(const ParticleInformation& info);
