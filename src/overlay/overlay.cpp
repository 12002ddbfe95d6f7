#include "overlay/overlay.hpp"

#include <locale>
#include <sstream>

namespace {

// The classic locale keeps counts free of digit grouping and temperatures on a decimal point,
// whatever global locale the process runs under.
std::ostringstream classic_stream() {
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    return stream;
}

}  // namespace

std::string compose_general_info(const std::string& paused_info,
                                 const std::string& selected_identifier,
                                 const std::string& display_mode_info, int fps, int playback_speed,
                                 std::size_t particle_count) {
    std::ostringstream stream = classic_stream();
    stream << paused_info << "selected element: " << selected_identifier
           << "\ndisplay mode: " << display_mode_info << "\nFPS: " << fps << "/" << playback_speed
           << "\nParticles: " << particle_count;
    return stream.str();
}

std::string compose_particle_info(const ParticleInformation& info) {
    if (!info.valid_particle) {
        return std::string();
    }
    std::ostringstream stream = classic_stream();
    stream << info.material_name << "\n" << info.behavior_name << "\n" << info.temp << "c\n";
    return stream.str();
}
