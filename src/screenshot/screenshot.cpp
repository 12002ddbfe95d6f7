#include "screenshot/screenshot.hpp"

#include "files/new_files.hpp"
#include "files/temporary_file.hpp"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/View.hpp>

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// More files than anyone takes in one second; the bound only keeps a broken folder from
// looping forever.
constexpr int most_attempts = 10000;

std::string reason(int error_number, const char* otherwise) {
    return error_number != 0 ? std::strerror(error_number) : otherwise;
}

// The picture as the bytes of a PNG file, or why it cannot be one. Encoded in memory, so that
// writing it to the disk is one checked write like any other file's.
std::vector<std::uint8_t> encode_png(const sf::Image& image, std::string& error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = image.getSize().x;
    png.height = image.getSize().y;
    png.format = PNG_FORMAT_RGBA;
    if (png.width == 0 || png.height == 0) {
        error = "the picture is empty";
        return {};
    }
    const std::uint8_t* pixels = image.getPixelsPtr();
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(png, size, 0, pixels, 0, nullptr)) {
        error = std::string("the PNG could not be made (") + png.message + ")";
        png_image_free(&png);
        return {};
    }
    std::vector<std::uint8_t> bytes(size);
    if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, pixels, 0, nullptr)) {
        error = std::string("the PNG could not be made (") + png.message + ")";
        png_image_free(&png);
        return {};
    }
    bytes.resize(size);
    return bytes;
}

}  // namespace

sf::Image capture_window(const sf::RenderWindow& window) {
    sf::Texture texture;
    texture.create(window.getSize().x, window.getSize().y);
    texture.update(window);
    return texture.copyToImage();
}

sf::Vector2u area_pixels(const sf::RenderWindow& window, const sf::FloatRect& area) {
    const sf::View& view = window.getView();
    const sf::Vector2u window_size = window.getSize();
    const sf::FloatRect port = view.getViewport();
    const float scale_x = port.width * static_cast<float>(window_size.x) / view.getSize().x;
    const float scale_y = port.height * static_cast<float>(window_size.y) / view.getSize().y;
    return {static_cast<unsigned>(std::lround(area.width * scale_x)),
            static_cast<unsigned>(std::lround(area.height * scale_y))};
}

sf::Image capture_area(const sf::RenderWindow& window, const sf::FloatRect& area,
                       const std::function<void(sf::RenderTarget&)>& draw) {
    const sf::Vector2u size = area_pixels(window, area);
    sf::RenderTexture target;
    if (size.x == 0 || size.y == 0 || !target.create(size.x, size.y)) {
        return {};
    }
    target.setView(sf::View(area));
    target.clear(sf::Color(0, 0, 0, 255));
    draw(target);
    target.display();
    return target.getTexture().copyToImage();
}

ScreenshotResult save_screenshot(const sf::Image& image, const std::string& folder,
                                 const std::tm& when) {
    ScreenshotResult result;
    const std::string prefix = folder.empty() || folder == "." ? "" : folder + "/";

    std::string error;
    const std::vector<std::uint8_t> bytes = encode_png(image, error);
    if (bytes.empty()) {
        result.error = error;
        return result;
    }

    // The picture is written whole under a private name first, flushed to the disk, and then
    // linked under its own name, which fails rather than replaces when that name is taken: no
    // half-written file and no lost file, even when two programs save in the same second. Any
    // failure on the way, a full disk above all, removes the private file again.
    TemporaryFile file(prefix + ".siltbox-screenshot-XXXXXX.png", 4);
    if (file.error() != 0) {
        result.error = reason(file.error(), "cannot create a file there");
        return result;
    }
    // A private name, but the permissions of any file the user makes.
    if (::fchmod(file.descriptor(), new_file_mode()) != 0) {
        result.error = reason(errno, "the file's permissions could not be set");
        return result;
    }
    if (const int write_error = file.write_whole(bytes.data(), bytes.size())) {
        result.error = reason(write_error, "the PNG could not be written");
        return result;
    }
    const std::string temporary = file.path();

    bool named = false;
    int name_error = 0;
    const std::string name =
        first_free_file_name(folder, when, ".png", most_attempts, [&](const std::string& path) {
            // The private name goes when `file` does.
            if (::link(temporary.c_str(), path.c_str()) == 0) {
                named = true;
                return true;
            }
            // A file system without hard links still offers a rename that refuses to replace.
            if ((errno == EPERM || errno == EOPNOTSUPP) &&
                ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(),
                            RENAME_NOREPLACE) == 0) {
                file.put_in_place();
                named = true;
                return true;
            }
            name_error = errno;
            return name_error != EEXIST;
        });
    if (named) {
        // The new name is on the disk once the folder is.
        sync_folder(folder);
        result.saved = true;
        result.file = name;
        return result;
    }
    if (name_error != EEXIST) {
        result.error = reason(name_error, "the file could not be named");
        return result;
    }
    result.error = "every name for this second is taken";
    return result;
}
