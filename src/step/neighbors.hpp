#pragma once

#include "platform/values.hpp"

#include <array>
#include <cstddef>

// The in-grid neighbours of a cell, in a fixed order, without touching the heap.
struct Neighbors {
    std::array<sf::Vector2i, 8> cells{};
    // Each neighbour's place in storage, so heat exchange need not work it out again.
    std::array<int, 8> indices{};
    std::size_t count = 0;

    const sf::Vector2i* begin() const { return cells.data(); }
    const sf::Vector2i* end() const { return cells.data() + count; }
    std::size_t size() const { return count; }
    const sf::Vector2i& operator[](std::size_t i) const { return cells[i]; }
};
