#pragma once

#include <SFML/Window/GlResource.hpp>

// SFML 2.5 makes sure a GL context is current before every clear, texture update, textured draw
// and display, and for that puts a small record on the heap and frees it again at once, unless
// the thread already holds one. Holding one for as long as frames are drawn keeps every frame off
// the heap. Make it while a window or render texture is active on this thread, so that the record
// only notes that context and holds no lock, and let it go before them. The class derives from
// SFML's resource base only to reach the record's holder, which SFML keeps protected.
class HeldGlContext : private sf::GlResource {
public:
    HeldGlContext() = default;
    HeldGlContext(const HeldGlContext&) = delete;
    HeldGlContext& operator=(const HeldGlContext&) = delete;

private:
    TransientContextLock lock;
};
