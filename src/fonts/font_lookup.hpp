#pragma once

#include <SFML/Graphics/Font.hpp>

#include <string>

// Where the overlay font is read from. First fonts/Arial.ttf in the working folder, as always;
// only when nothing is there, the copy installed with the program, found from the program's own
// location: ../share/siltbox/fonts/Arial.ttf beside the folder of /proc/self/exe. Nothing else
// (no environment variable, no other folder) is ever consulted.

// The overlay font, relative to the working folder, and what a run without it says.
constexpr const char* font_path = "fonts/Arial.ttf";
constexpr const char* font_error = "Failed to open font from file";

// The installed copy of the font for the program at `executable`, an absolute path.
std::string installed_font_path(const std::string& executable);

// The file to load: `working` whenever something is there, even something that is no font (the
// load then fails as it always has); `installed` only when nothing is at `working` and the
// installed copy exists; `working` again when neither is there, so that the failure is the usual
// one.
std::string choose_font_file(const std::string& working, const std::string& installed);

// choose_font_file for this process: font_path, and the copy installed beside the running
// executable.
std::string overlay_font_file();

// Loads `font` from overlay_font_file(). A FIFO, a device or a socket there is refused unread: it
// would block the program or feed it endless bytes. Apart from the window library's own line,
// says nothing; the caller reports font_error.
bool load_overlay_font(sf::Font& font);

// Whether `font` holds a loaded font.
inline bool font_usable(const sf::Font& font) {
    return !font.getInfo().family.empty();
}

// Loads `font` with load_overlay_font unless it already holds one.
inline bool ensure_font_loaded(sf::Font& font) {
    return font_usable(font) || load_overlay_font(font);
}

// The program-wide font, as static initialisation loads it. A plain run without a usable font
// stops here, with font_error, before anything else happens; a run with arguments gets an empty
// font and leaves the file alone (its window, if it opens one, loads the font first).
sf::Font load_startup_font();
