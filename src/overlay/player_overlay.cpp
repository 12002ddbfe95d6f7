/*
 * Builds the overlay's two texts from the values handed in, keeping nothing between calls. Both
 * streams take the classic locale, so counts get no digit grouping whatever the global locale.
 */
#include "overlay/player_overlay.hpp"

#include <locale>
#include <sstream>

std::string compose_player_info(const PlayerInfo& info) {
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream << info.chosen << "\n"
           << (info.round_brush ? "round" : "square") << " brush " << info.brush_size
           << ", replace " << (info.replace ? "on" : "off") << "\n";
    if (info.paused) {
        stream << "paused, ";
    }
    if (info.rate == 0) {
        stream << "1 step a frame, ";
    } else {
        stream << info.rate << " steps/s, ";
    }
    // Under a frame limit: so many frames a second of the most allowed.
    stream << info.fps;
    if (info.frame_limit > 0) {
        stream << " of " << info.frame_limit;
    }
    stream << " fps";
    stream << "\n" << info.particles << (info.particles == 1 ? " particle" : " particles");
    if (info.heat_view) {
        stream << ", heat view";
    }
    return stream.str();
}

// The C is a literal of its own: straight after \xb0 it would be read as one more hex digit.
std::string compose_player_cell_info(const std::string& name, float temperature) {
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream.setf(std::ios::fixed);
    // With fixed set this means one decimal, 21.46 giving 21.5; without it, one significant digit,
    // 2e+01.
    stream.precision(1);
    // UTF-8: the window decodes it (text/drawn_text.hpp).
    stream << name << "\n"
           << temperature << " \xc2\xb0"
           << "C";
    return stream.str();
}
