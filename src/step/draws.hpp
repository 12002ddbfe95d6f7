#pragma once

#include "catalogue/catalogue.hpp"
#include "platform/values.hpp"
#include "random/keyed_random.hpp"
#include "random/mt19937.hpp"
#include "sand/particles.hpp"
#include "step/rings.hpp"

#include <algorithm>
#include <cstdint>

// Part of the step: included by the step's own files alone, so that every visit is inlined
// whole. Where the newer materials' pass takes its chances and its new particles' colours from:
// the engine, word after word, under the classic rules; under the natural ones, draws keyed by
// the world's seed, the step, the acting particle's cell and the purpose, so that no draw depends
// on the order of the visits.

namespace step {

// The engine's draws, as the classic rules have always taken them.
class EngineDraws {
public:
    explicit EngineDraws(Mt19937& engine) : engine(engine) {}
    bool chance(float p) { return comes_up(p, engine); }
    sf::Color color(const Material& material) { return material_color(material, engine); }

private:
    Mt19937& engine;
};

// A shade of `material` made from one keyed word: each of red, green and blue offset within the
// material's colour_offset of its base colour by sixteen bits of the word, clamped to 0 ... 255.
inline sf::Color keyed_color(const Material& material, std::uint64_t word) {
    const std::int64_t span = 2 * std::int64_t{material.color_offset} + 1;
    const auto vary = [&](sf::Uint8 channel, int shift) {
        const auto bits = static_cast<std::int64_t>((word >> shift) & 0xffffu);
        const std::int64_t offset = ((bits * span) >> 16) - material.color_offset;
        return static_cast<sf::Uint8>(std::clamp<std::int64_t>(channel + offset, 0, 255));
    };
    return sf::Color(vary(material.base_color.r, 0), vary(material.base_color.g, 16),
                     vary(material.base_color.b, 32), material.base_color.a);
}

// The keyed draws of one particle's turn: the n-th draw of the turn is keyed by n, so that two
// chances of one turn are independent. A chance that could come up either way (0 < p < 1) marks
// the turn `uncertain`: the particle might do something in a later step whatever it drew now,
// which keeps its chunk awake (see step/sleep.hpp).
class CellDraws {
public:
    CellDraws(const KeyedDraws& keyed, int cell)
        : keyed(keyed), cell(static_cast<std::uint32_t>(cell)) {}
    bool chance(float p) {
        if (p >= 1.0f) {
            return true;
        }
        if (p <= 0.0f) {
            return false;
        }
        uncertain = true;
        return keyed.chance(cell, DrawPurpose::Mechanism, p, n++);
    }
    sf::Color color(const Material& material) {
        return keyed_color(material, keyed.word(cell, DrawPurpose::Color, n++));
    }
    bool was_uncertain() const { return uncertain; }

private:
    const KeyedDraws& keyed;
    std::uint32_t cell;
    std::uint32_t n = 0;
    bool uncertain = false;
};

}  // namespace step
