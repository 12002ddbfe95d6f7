#pragma once

#include "gl/held_context.hpp"

#include <SFML/Graphics/RenderTexture.hpp>

// The benchmarks' off-screen picture, 640 by 360, made once for the whole run and never
// destroyed: were the last GL resource released between runs, the X connection would close with
// it.
inline sf::RenderTexture& shared_picture() {
    static sf::RenderTexture* const picture = [] {
        auto* texture = new sf::RenderTexture;
        texture->create(640, 360);
        texture->setActive(true);
        new HeldGlContext;
        return texture;
    }();
    return *picture;
}
