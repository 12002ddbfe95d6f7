#include "screenshot/screenshot.hpp"

#include "files/new_files.hpp"
#include "files/temporary_file.hpp"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/OpenGL.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// More files than anyone takes in one second; the bound only keeps a broken folder from
// looping forever.
constexpr int most_attempts = 10000;

std::string reason(int error_number, const char* otherwise) {
    return error_number != 0 ? std::strerror(error_number) : otherwise;
}

// Turns the rows GL reads back, bottom first, the other way up.
void flip_rows(std::uint8_t* pixels, unsigned rows, std::size_t stride) {
    std::vector<std::uint8_t> row(stride);
    for (unsigned top = 0, bottom = rows - 1; top < bottom; ++top, --bottom) {
        std::uint8_t* upper = pixels + top * stride;
        std::uint8_t* lower = pixels + bottom * stride;
        std::memcpy(row.data(), upper, stride);
        std::memcpy(upper, lower, stride);
        std::memcpy(lower, row.data(), stride);
    }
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
    const BandedPicture bands = area_bands(window, area, draw, SIZE_MAX);
    std::vector<std::uint8_t> pixels(std::size_t{bands.width} * 4 * bands.height);
    sf::Image image;
    if (bands.height > 0 && bands.read(0, bands.height, pixels.data())) {
        image.create(bands.width, bands.height, pixels.data());
    }
    return image;
}

BandedPicture window_bands(const sf::RenderWindow& window, std::size_t band_bytes) {
    BandedPicture picture;
    picture.width = window.getSize().x;
    picture.height = window.getSize().y;
    picture.rows_per_band = band_rows(picture.width, band_bytes);
    picture.read = [&window, height = picture.height, width = picture.width](
                       unsigned first, unsigned rows, std::uint8_t* pixels) {
        // The window's own context, as a texture's copy of the window takes it; GL counts rows
        // from the bottom.
        if (!static_cast<const sf::Window&>(window).setActive(true)) {
            return false;
        }
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, static_cast<GLint>(height - first - rows), static_cast<GLsizei>(width),
                     static_cast<GLsizei>(rows), GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        if (glGetError() != GL_NO_ERROR) {
            return false;
        }
        flip_rows(pixels, rows, std::size_t{width} * 4);
        return true;
    };
    return picture;
}

BandedPicture area_bands(const sf::RenderWindow& window, const sf::FloatRect& area,
                         std::function<void(sf::RenderTarget&)> draw, std::size_t band_bytes) {
    const sf::Vector2u size = area_pixels(window, area);
    BandedPicture picture;
    if (size.x == 0 || size.y == 0) {
        return picture;
    }
    const unsigned rows_per_band = std::min(size.y, band_rows(size.x, band_bytes));
    // One band's target, drawn again for every band.
    auto target = std::make_shared<sf::RenderTexture>();
    if (!target->create(size.x, rows_per_band)) {
        return picture;
    }
    picture.width = size.x;
    picture.height = size.y;
    picture.rows_per_band = rows_per_band;
    picture.read = [target, area, size, draw = std::move(draw)](unsigned first, unsigned rows,
                                                                std::uint8_t* pixels) {
        const unsigned band = target->getSize().y;
        if (rows > band) {
            return false;
        }
        // The band's share of the area, mapped to its pixels as the whole would be. A single band
        // is the area itself, exactly.
        const double unit = static_cast<double>(area.height) / size.y;
        const sf::FloatRect part =
            first == 0 && band == size.y
                ? area
                : sf::FloatRect(area.left, static_cast<float>(area.top + unit * first), area.width,
                                static_cast<float>(unit * band));
        target->setView(sf::View(part));
        target->clear(sf::Color(0, 0, 0, 255));
        draw(*target);
        target->display();
        const sf::Image image = target->getTexture().copyToImage();
        std::memcpy(pixels, image.getPixelsPtr(), std::size_t{size.x} * 4 * rows);
        return true;
    };
    return picture;
}

BandedPicture image_bands(const sf::Image& image) {
    BandedPicture picture;
    picture.width = image.getSize().x;
    picture.height = image.getSize().y;
    picture.rows_per_band = picture.height;
    picture.read = [&image](unsigned first, unsigned rows, std::uint8_t* pixels) {
        const std::size_t stride = std::size_t{image.getSize().x} * 4;
        std::memcpy(pixels, image.getPixelsPtr() + first * stride, rows * stride);
        return true;
    };
    return picture;
}

ScreenshotResult save_screenshot(const sf::Image& image, const std::string& folder,
                                 const std::tm& when) {
    return save_screenshot(image_bands(image), folder, when);
}

ScreenshotResult save_screenshot(const BandedPicture& picture, const std::string& folder,
                                 const std::tm& when) {
    ScreenshotResult result;
    const std::string prefix = folder.empty() || folder == "." ? "" : folder + "/";
    if (picture.width == 0 || picture.height == 0) {
        result.error = "the picture is empty";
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
    // Encoded straight into the file a band at a time, never whole in memory.
    const std::string written = write_png_bands(file.descriptor(), picture);
    if (!written.empty()) {
        result.error = written;
        return result;
    }
    // Nothing more to write: flushed to the disk and closed, as any file's last write.
    if (const int write_error = file.write_whole(nullptr, 0)) {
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
