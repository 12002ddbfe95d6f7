#include "geometry/grid_geometry.hpp"

#include <algorithm>

namespace {

// Worlds larger than the world area exist only in tests and benchmarks; they get the smallest
// pitch and run past the area. So does a world without cells, rather than divide by nothing.
int pitch_for(sf::Vector2i size) {
    if (size.x <= 0 || size.y <= 0) {
        return 1;
    }
    return std::max(std::min(world_area_width / size.x, world_area_height / size.y), 1);
}

// A one-unit gap needs at least two units of cell beside it to still read as a grid; below that
// the cells touch.
int side_for(int pitch) {
    return pitch >= 3 ? pitch - 1 : pitch;
}

}  // namespace

GridGeometry::GridGeometry(sf::Vector2i size)
    : grid_size(size), cell_pitch(pitch_for(size)), cell_side(side_for(cell_pitch)) {}

std::optional<sf::Vector2i> GridGeometry::cell_under(sf::Vector2i position) const {
    const sf::Vector2i cell = cell_at(position);
    if (!contains(cell)) {
        return std::nullopt;
    }
    return cell;
}

bool GridGeometry::contains(sf::Vector2i cell) const {
    return cell.x >= 0 && cell.x < grid_size.x && cell.y >= 0 && cell.y < grid_size.y;
}

sf::IntRect GridGeometry::square(sf::Vector2i cell) const {
    return {cell.x * cell_pitch, cell.y * cell_pitch, cell_side, cell_side};
}

std::optional<sf::Vector2i> GridGeometry::brush_centre(sf::Vector2i position) const {
    const sf::Vector2i far = extent();
    if (position.x < 0 || position.y < 0 || position.x > far.x || position.y > far.y) {
        return std::nullopt;
    }
    return cell_at(position);
}

std::optional<CellBlock> GridGeometry::brush_block(int brush_size, sf::Vector2i position) const {
    const std::optional<sf::Vector2i> centre = brush_centre(position);
    if (!centre) {
        return std::nullopt;
    }
    return block_around(*centre, brush_size);
}

CellBlock GridGeometry::block_around(sf::Vector2i centre, int brush_size) const {
    // The centre lies within one cell of the grid and |half| is at most INT_MAX / 2 + 1, so none
    // of these sums overflows. A negative half leaves the block empty.
    const int half = brush_size / 2;
    return CellBlock{
        {std::max(centre.x - half, 0), std::max(centre.y - half, 0)},
        {std::min(centre.x + half, grid_size.x - 1), std::min(centre.y + half, grid_size.y - 1)}};
}

sf::IntRect GridGeometry::block_rect(const CellBlock& block) const {
    return {block.min.x * cell_pitch, block.min.y * cell_pitch,
            (block.max.x - block.min.x + 1) * cell_pitch - gap(),
            (block.max.y - block.min.y + 1) * cell_pitch - gap()};
}
