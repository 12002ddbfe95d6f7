#include "screenshot/screenshot.hpp"

#include "files/new_files.hpp"

#include <SFML/Graphics/Texture.hpp>
#include <SFML/System/Err.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

namespace {

// More files than anyone takes in one second; the bound only keeps a broken folder from
// looping forever.
constexpr int most_attempts = 10000;

std::string reason(int error_number, const char* otherwise) {
    return error_number != 0 ? std::strerror(error_number) : otherwise;
}

}  // namespace

sf::Image capture_window(const sf::RenderWindow& window) {
    sf::Texture texture;
    texture.create(window.getSize().x, window.getSize().y);
    texture.update(window);
    return texture.copyToImage();
}

std::string screenshot_name(const std::tm& when, int attempt) {
    return stamped_file_name(when, attempt, ".png");
}

ScreenshotResult save_screenshot(const sf::Image& image, const std::string& folder,
                                 const std::tm& when) {
    ScreenshotResult result;
    const std::string prefix = folder.empty() || folder == "." ? "" : folder + "/";

    // The picture is written whole under a private name first and then linked under its own
    // name, which fails rather than replaces when that name is taken: no half-written file and
    // no lost file, even when two programs save in the same second.
    std::string temporary = prefix + ".siltbox-screenshot-XXXXXX.png";
    std::vector<char> pattern(temporary.begin(), temporary.end());
    pattern.push_back('\0');
    errno = 0;
    const int descriptor = mkstemps(pattern.data(), 4);
    if (descriptor < 0) {
        result.error = reason(errno, "cannot create a file there");
        return result;
    }
    // A private name, but the permissions of any file the user makes.
    fchmod(descriptor, new_file_mode());
    close(descriptor);
    temporary = pattern.data();

    // SFML says only that it failed, on its own error stream; the reason is in errno.
    std::ostringstream sfml_message;
    std::streambuf* const sfml_stream = sf::err().rdbuf(sfml_message.rdbuf());
    errno = 0;
    const bool written = image.saveToFile(temporary);
    const int write_error = errno;
    sf::err().rdbuf(sfml_stream);
    if (!written) {
        std::remove(temporary.c_str());
        result.error = reason(write_error, "the PNG could not be written");
        return result;
    }

    for (int attempt = 1; attempt <= most_attempts; ++attempt) {
        const std::string name = prefix + screenshot_name(when, attempt);
        if (link(temporary.c_str(), name.c_str()) == 0) {
            std::remove(temporary.c_str());
            result.saved = true;
            result.file = name;
            return result;
        }
        // A file system without hard links still offers a rename that refuses to replace.
        if ((errno == EPERM || errno == EOPNOTSUPP) &&
            renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
            result.saved = true;
            result.file = name;
            return result;
        }
        if (errno != EEXIST) {
            const int link_error = errno;
            std::remove(temporary.c_str());
            result.error = reason(link_error, "the file could not be named");
            return result;
        }
    }
    std::remove(temporary.c_str());
    result.error = "every name for this second is taken";
    return result;
}
