#include "fonts/font_lookup.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <vector>

#ifndef SILTBOX_DATA_FROM_BINDIR
#define SILTBOX_DATA_FROM_BINDIR "../share/siltbox"
#endif

namespace {

// Nothing at `path`: no such file, a link to nothing, or a part of the path that is no folder.
// Anything else (a file that cannot be read, a folder, a FIFO) is there, and fails the load.
bool nothing_at(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

// Where the running program's file is; empty when the kernel will not say.
std::string executable_path() {
    std::vector<char> buffer(4096);
    while (true) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            return "";
        }
        if (static_cast<std::size_t>(length) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

std::string installed_font_path(const std::string& executable) {
    const std::size_t slash = executable.find_last_of('/');
    if (executable.empty() || executable[0] != '/' || slash == std::string::npos) {
        return "";
    }
    return executable.substr(0, slash + 1) + SILTBOX_DATA_FROM_BINDIR + "/" + font_path;
}

std::string choose_font_file(const std::string& working, const std::string& installed) {
    if (!nothing_at(working) || installed.empty() || nothing_at(installed)) {
        return working;
    }
    return installed;
}

std::string overlay_font_file() {
    return choose_font_file(font_path, installed_font_path(executable_path()));
}

bool load_overlay_font(sf::Font& font) {
    const std::string file = overlay_font_file();
    struct stat status;
    if (::stat(file.c_str(), &status) == 0 &&
        (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode) ||
         S_ISSOCK(status.st_mode))) {
        return false;
    }
    return font.loadFromFile(file);
}

namespace {

// Whether the program was started with arguments of its own. Read from the kernel's record of
// the command line, since static initialisation runs before main is handed it.
bool started_with_arguments() {
    std::ifstream command_line("/proc/self/cmdline", std::ios::binary);
    std::size_t words = 0;
    for (char c = 0; command_line.get(c);) {
        words += c == '\0';
    }
    return words > 1;
}

// Loading this copy during static initialisation is what stops a plain run without a usable font
// before the catalogue is filled or any window opens. A run with arguments may need no font at
// all (--help, --steps, --info work from any folder), so it leaves the file alone: a FIFO or a
// slow disk there must not hold it up. Its window loads the font before it opens.
}  // namespace

sf::Font load_startup_font() {
    sf::Font font;
    if (started_with_arguments()) {
        return font;
    }
    if (!load_overlay_font(font)) {
        std::cerr << font_error << std::endl;
        std::exit(EXIT_FAILURE);
    }
    return font;
}
