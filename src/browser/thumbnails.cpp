/*
 * Draws small pictures of worlds by sampling one cell for each pixel, and caches them by file
 * path. A cached picture holds while the entry's modified time equals the stored one; find answers
 * from the cache and hands over to get only when decoding is allowed. Failures are cached like
 * pictures, so a broken file is not loaded again on each frame.
 */
#include "browser/thumbnails.hpp"

#include "persistence/scene_file.hpp"
#include "picture/cell_colors.hpp"

#include <algorithm>

sf::Image thumbnail_image(const World& world, sf::Vector2i box) {
    // The tighter side decides: a 432 by 108 world in a 108 by 54 box has ratios 0.25 and 0.5, so
    // it becomes 108 by 27.
    const float scale = std::min(static_cast<float>(box.x) / static_cast<float>(world.size.x),
                                 static_cast<float>(box.y) / static_cast<float>(world.size.y));
    // A very narrow world could truncate to 0 pixels, hence the lower bound of 1.
    const unsigned width = static_cast<unsigned>(
        std::clamp(static_cast<int>(static_cast<float>(world.size.x) * scale), 1, box.x));
    const unsigned height = static_cast<unsigned>(
        std::clamp(static_cast<int>(static_cast<float>(world.size.y) * scale), 1, box.y));
    sf::Image image;
    image.create(width, height);
    for (unsigned y = 0; y < height; ++y) {
        // At scale 0.25, pixel 0 samples at 0.5 / 0.25 = 2. The upper bound keeps rounding from
        // stepping past the last row.
        const int row =
            std::min(static_cast<int>((static_cast<float>(y) + 0.5f) / scale), world.size.y - 1);
        for (unsigned x = 0; x < width; ++x) {
            const int column = std::min(static_cast<int>((static_cast<float>(x) + 0.5f) / scale),
                                        world.size.x - 1);
            const Particle& cell =
                world.cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(world.size.x) +
                            static_cast<std::size_t>(column)];
            image.setPixel(x, y, cell_color(cell, CellColoring::Standard));
        }
    }
    return image;
}

const Thumbnail* ThumbnailCache::find(const BrowserEntry& entry, const Catalogue& catalogue,
                                      bool may_decode) {
    const auto place = kept.find(entry.path);
    if (place != kept.end() && place->second.thumbnail &&
        place->second.modified == entry.modified) {
        return place->second.thumbnail.get();
    }
    return may_decode ? &get(entry, catalogue) : nullptr;
}

const Thumbnail& ThumbnailCache::get(const BrowserEntry& entry, const Catalogue& catalogue) {
    // Creates an empty record for a new path; its null thumbnail marks it as not yet made.
    Kept& place = kept[entry.path];
    if (place.thumbnail && place.modified == entry.modified) {
        return *place.thumbnail;
    }
    ++decodes;
    place.modified = entry.modified;
    // Replaces any older picture, which ends the life of references handed out for this path
    // before.
    place.thumbnail = std::make_unique<Thumbnail>();
    Thumbnail& made = *place.thumbnail;
    const SceneLoad load = load_scene_file(entry.path, catalogue);
    if (!load.world) {
        made.error = load.error;
        return made;
    }
    const sf::Image image = thumbnail_image(*load.world, box);
    if (!made.texture.loadFromImage(image)) {
        made.error = "its picture cannot be made";
        return made;
    }
    made.opened = true;
    made.size = image.getSize();
    return made;
}
