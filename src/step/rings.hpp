#pragma once

#include "random/distributions.hpp"
#include "sand/particles.hpp"
#include "step/moves.hpp"
#include "step/neighbors.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "step/wide_float.hpp"

// Part of the step: included by the step's own files alone, so that every visit is inlined
// whole.

namespace step {

// Whether a chance of `p` comes up: one draw of the library's Bernoulli distribution, and none
// when the outcome is certain.
inline bool comes_up(float p, Mt19937& engine) {
    if (p >= 1.0f) {
        return true;
    }
    if (p <= 0.0f) {
        return false;
    }
    return bernoulli(engine, p);
}

// The neighbours of a cell away from the grid's edges, as update_special reads them: all eight,
// each at a fixed distance in storage, the first three in the row above.
struct InsideRing {
    int index;
    int width;
    static constexpr std::size_t size() { return 8; }
    int index_of(std::size_t k) const {
        const int move = neighbor_move(static_cast<int>(k));
        return index + move_rows[static_cast<std::size_t>(move)] * width +
               move_columns[static_cast<std::size_t>(move)];
    }
    static bool above(std::size_t k) { return k < 3; }
    static bool straight_above(std::size_t k) { return k == 1; }
    // Whether neighbour k lies in the cell's row, and the column it lies in against the cell's:
    // -1, 0 or 1.
    static bool beside(std::size_t k) { return k == 3 || k == 4; }
    static int column_offset(std::size_t k) {
        return move_columns[static_cast<std::size_t>(neighbor_move(static_cast<int>(k)))];
    }
};

// The neighbours of any cell, from its neighbour list.
struct ListedRing {
    const Neighbors& neighbors;
    int row;
    int column;
    std::size_t size() const { return neighbors.size(); }
    int index_of(std::size_t k) const { return neighbors.indices[k]; }
    bool above(std::size_t k) const { return neighbors.cells[k].y < row; }
    bool straight_above(std::size_t k) const {
        return neighbors.cells[k].y < row && neighbors.cells[k].x == column;
    }
    bool beside(std::size_t k) const { return neighbors.cells[k].y == row; }
    int column_offset(std::size_t k) const { return neighbors.cells[k].x - column; }
};

// The materials around a cell, each neighbour's as a set of one, so that which neighbours hold a
// material of a set is found for all of them at once: bit k for neighbour k. Read once a particle
// rather than by each question (callgrind, every material 256 by 128: 340 against 355
// instructions a cell). The first 32 materials are compared as 32-bit sets, all eight at once;
// a neighbour of a later material is looked up in the set on its own.
class RingMaterials {
public:
    // `count`: how many materials the catalogue holds.
    template <class Ring>
    void read(const Particle* cells, const Ring& ring, std::size_t count) {
        std::uint32_t sets[8];
        far = 0;
        // A catalogue of no more than 32 materials, as the built-in one is, needs no look at
        // the others: the loop stays as short as it always was.
        // Unrolled, so that each neighbour's place is worked out as the compiler's constant.
        if (count <= 32) {
#pragma GCC unroll 8
            for (std::size_t k = 0; k < 8; ++k) {
                sets[k] = k < ring.size()
                              ? std::uint32_t{1}
                                    << static_cast<unsigned>(cells[ring.index_of(k)].material)
                              : 0;
            }
        } else {
#pragma GCC unroll 8
            for (std::size_t k = 0; k < 8; ++k) {
                const MaterialID material =
                    k < ring.size() ? cells[ring.index_of(k)].material : MaterialID::Air;
                const auto m = static_cast<unsigned>(material);
                sets[k] = k < ring.size() && m < 32 ? std::uint32_t{1} << m : 0;
                far |= unsigned{m >= 32} << k;
                far_materials[k] = material;
            }
        }
        // Put together from the values rather than read from the array: a whole read of what
        // was just stored a word at a time would wait until the words reach the cache.
        low = words_set(sets[0], sets[1], sets[2], sets[3]);
        high = words_set(sets[4], sets[5], sets[6], sets[7]);
    }

    unsigned holding(const MaterialSet& set) const {
        const std::uint32_t bits = set.low_bits();
        unsigned found = lanes_sharing(low, bits) | lanes_sharing(high, bits) << 4;
        for (unsigned rest = far; rest != 0; rest &= rest - 1) {
            const auto k = static_cast<std::size_t>(__builtin_ctz(rest));
            found |= unsigned{set.contains(far_materials[k])} << k;
        }
        return found;
    }

private:
    WideWords low;
    WideWords high;
    // The neighbours of materials past the first 32, bit k for neighbour k, and what each holds.
    unsigned far = 0;
    std::array<MaterialID, 8> far_materials{};
};

}  // namespace step
