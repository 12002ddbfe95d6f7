#pragma once

#include "browser/browser_model.hpp"
#include "catalogue/catalogue.hpp"
#include "sand/world.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

// The browser's pictures of its files, each drawn from the file's own cells: decoded once, when
// first shown, and kept for as long as the file is not written again.

// A world's cells in their own colours, scaled down (or up) to fit `box` pixels with its shape
// kept: each pixel the colour of the cell under its centre. Air is drawn as the window draws it.
sf::Image thumbnail_image(const World& world, sf::Vector2i box);

struct Thumbnail {
    // Whether the file could be decoded; without it the picture is empty and `error` says why.
    bool opened = false;
    std::string error;
    sf::Texture texture;
    sf::Vector2u size{0, 0};
};

class ThumbnailCache {
public:
    explicit ThumbnailCache(sf::Vector2i box) : box(box) {}

    // The picture of `entry`'s file, its materials looked up in `catalogue`: made the first time
    // it is asked for, and again only when the file was written since.
    const Thumbnail& get(const BrowserEntry& entry, const Catalogue& catalogue);
    // The picture when it is made already; else, while `may_decode`, made now; else nothing.
    const Thumbnail* find(const BrowserEntry& entry, const Catalogue& catalogue, bool may_decode);
    // How many files were decoded: each once, however often it is drawn.
    std::size_t decoded() const { return decodes; }

private:
    struct Kept {
        std::int64_t modified = 0;
        std::unique_ptr<Thumbnail> thumbnail;
    };
    sf::Vector2i box;
    std::map<std::string, Kept> kept;
    std::size_t decodes = 0;
};
