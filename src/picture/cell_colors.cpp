#include "picture/cell_colors.hpp"

#include "tunables/tunables.hpp"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

namespace {

// Heat can push a band's product past 255 (above 3000 degrees) or below 0 (below -273). Clamping
// before the conversion keeps such cells white or black instead of wrapping round to an unrelated
// colour. Written with comparisons that fail for NaN so that it, too, ends at 0.
sf::Uint8 to_channel(float value) {
    if (!(value > 0.0f)) {
        return 0;
    }
    if (value >= 255.0f) {
        return 255;
    }
    return static_cast<sf::Uint8>(value);
}

}  // namespace

// Black through indigo at 0, blue to magenta at 1000, red to yellow at 2000, then on to white at
// 3000. Each test includes its bound, so a bound belongs to the lower band.
sf::Color temperature_color(float temp) {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    if (temp <= 0.0f) {
        const float ratio = (temp - tunables.coldest) / -tunables.coldest;
        red = ratio * 75.0f;
        blue = ratio * 130.0f;
    } else if (temp <= 1000.0f) {
        const float ratio = temp / 1000.0f;
        red = ratio * 255.0f;
        blue = 255.0f;
    } else if (temp <= 2000.0f) {
        const float ratio = (temp - 1000.0f) / 1000.0f;
        red = 255.0f;
        green = ratio * 255.0f;
    } else {
        const float ratio = (temp - 2000.0f) / 1000.0f;
        red = 255.0f;
        green = 255.0f;
        blue = ratio * 255.0f;
    }
    return sf::Color(to_channel(red), to_channel(green), to_channel(blue), 255);
}

namespace {

std::uint32_t to_texel(sf::Color color) {
    const sf::Uint8 bytes[4] = {color.r, color.g, color.b, color.a};
    std::uint32_t texel = 0;
    std::memcpy(&texel, bytes, sizeof texel);
    return texel;
}

sf::Color from_texel(std::uint32_t texel) {
    sf::Uint8 bytes[4];
    std::memcpy(bytes, &texel, sizeof texel);
    return sf::Color(bytes[0], bytes[1], bytes[2], bytes[3]);
}

// From room temperature up no channel ever falls, so that no degree is darker than the one below.
const ThermalStop stops[] = {
    {-273.0f, sf::Color(150, 210, 255)}, {-100.0f, sf::Color(40, 110, 255)},
    {-30.0f, sf::Color(10, 50, 220)},    {0.0f, sf::Color(20, 25, 120)},
    {20.0f, sf::Color(22, 22, 30)},      {100.0f, sf::Color(120, 24, 30)},
    {300.0f, sf::Color(205, 30, 30)},    {600.0f, sf::Color(255, 105, 30)},
    {900.0f, sf::Color(255, 180, 30)},   {1500.0f, sf::Color(255, 235, 70)},
    {3000.0f, sf::Color(255, 255, 255)},
};

// The scale worked out along the stops at `temp`.
sf::Color thermal_between_stops(float temp) {
    const std::size_t count = sizeof stops / sizeof stops[0];
    if (!(temp > stops[0].temp)) {
        return stops[0].color;
    }
    for (std::size_t i = 1; i < count; ++i) {
        if (temp <= stops[i].temp) {
            const float part = (temp - stops[i - 1].temp) / (stops[i].temp - stops[i - 1].temp);
            const auto mix = [&](sf::Uint8 from, sf::Uint8 to) {
                return static_cast<sf::Uint8>(
                    std::lround(static_cast<float>(from) + part * static_cast<float>(to - from)));
            };
            const sf::Color a = stops[i - 1].color;
            const sf::Color b = stops[i].color;
            return sf::Color(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), 255);
        }
    }
    return stops[count - 1].color;
}

// One texel per whole degree of the range a particle's temperature may take, from the coldest:
// the grid's picture is worked out every frame, and a look-up is all a cell then costs.
constexpr int thermal_first = static_cast<int>(tunables.lowest_kept_temperature());
constexpr int thermal_last = static_cast<int>(tunables.highest_kept_temperature());
constexpr std::size_t thermal_entries = static_cast<std::size_t>(thermal_last - thermal_first + 1);

const std::array<std::uint32_t, thermal_entries>& thermal_table() {
    static const std::array<std::uint32_t, thermal_entries> table = [] {
        std::array<std::uint32_t, thermal_entries> made{};
        for (std::size_t i = 0; i < thermal_entries; ++i) {
            made[i] = to_texel(
                thermal_between_stops(static_cast<float>(thermal_first) + static_cast<float>(i)));
        }
        return made;
    }();
    return table;
}

// The table's entry for `temp`: the whole degree at or below it, the ends beyond the range, the
// coldest for NaN.
std::size_t thermal_index(float temp) {
    const float offset = temp - static_cast<float>(thermal_first);
    if (!(offset > 0.0f)) {
        return 0;
    }
    if (offset >= static_cast<float>(thermal_entries - 1)) {
        return thermal_entries - 1;
    }
    return static_cast<std::size_t>(offset);
}

}  // namespace

const ThermalStop* thermal_stops(std::size_t& count) {
    count = sizeof stops / sizeof stops[0];
    return stops;
}

sf::Color thermal_color(float temp) {
    return from_texel(thermal_table()[thermal_index(temp)]);
}

sf::Color cell_color(const Particle& particle, CellColoring coloring) {
    if (particle.material == MaterialID::Air || coloring == CellColoring::Standard) {
        return particle.color;
    }
    return coloring == CellColoring::Temperature ? temperature_color(particle.temp)
                                                 : thermal_color(particle.temp);
}

namespace {

#if defined(__SSE2__)
// temperature_color for four temperatures, one per lane, each as its texel: the same bands, the
// same float arithmetic lane by lane (so the same roundings), the same clamping. The bands are
// picked with masks instead of branches, which a mixed world's temperatures would mispredict,
// and the four divisions are one (576 by 288 cells in the temperature colouring: 0.46 against 1.2
// ms).
__m128i temperature_texels(__m128 temp) {
    const __m128 zero = _mm_setzero_ps();
    const __m128 full = _mm_set1_ps(255.0f);
    const __m128 thousand = _mm_set1_ps(1000.0f);
    // Each test includes its bound, and NaN passes none, as in temperature_color.
    const __m128 cold = _mm_cmple_ps(temp, zero);
    const __m128 up_to_1000 = _mm_cmple_ps(temp, thousand);
    const __m128 up_to_2000 = _mm_cmple_ps(temp, _mm_set1_ps(2000.0f));
    const __m128 band1 = _mm_andnot_ps(cold, up_to_1000);
    const __m128 band2 = _mm_andnot_ps(up_to_1000, up_to_2000);
    const auto pick = [](__m128 mask, __m128 yes, __m128 no) {
        return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no));
    };
    // The ratio within each band: (t - coldest) / -coldest, t / 1000, (t - 1000) / 1000, (t - 2000)
    // / 1000.
    const __m128 below_2000 = pick(up_to_1000, temp, _mm_sub_ps(temp, thousand));
    const __m128 numerator =
        pick(cold, _mm_sub_ps(temp, _mm_set1_ps(tunables.coldest)),
             pick(up_to_2000, below_2000, _mm_sub_ps(temp, _mm_set1_ps(2000.0f))));
    const __m128 denominator = pick(cold, _mm_set1_ps(-tunables.coldest), thousand);
    const __m128 ratio = _mm_div_ps(numerator, denominator);
    const __m128 scaled = _mm_mul_ps(ratio, full);
    const __m128 red = pick(cold, _mm_mul_ps(ratio, _mm_set1_ps(75.0f)), pick(band1, scaled, full));
    const __m128 green = pick(up_to_1000, zero, pick(band2, scaled, full));
    const __m128 blue = pick(cold, _mm_mul_ps(ratio, _mm_set1_ps(130.0f)),
                             pick(band1, full, pick(band2, zero, scaled)));
    // to_channel: 0 unless above 0 (NaN included), 255 from 255 on, truncated between.
    const auto channel = [&](__m128 value) {
        const __m128i whole = _mm_cvttps_epi32(value);
        const __m128i above_zero = _mm_castps_si128(_mm_cmpgt_ps(value, zero));
        const __m128i at_top = _mm_castps_si128(_mm_cmpge_ps(value, full));
        const __m128i in_range = _mm_and_si128(above_zero, whole);
        return _mm_or_si128(_mm_andnot_si128(at_top, in_range),
                            _mm_and_si128(at_top, _mm_set1_epi32(255)));
    };
    return _mm_or_si128(_mm_or_si128(channel(red), _mm_slli_epi32(channel(green), 8)),
                        _mm_or_si128(_mm_slli_epi32(channel(blue), 16),
                                     _mm_set1_epi32(static_cast<int>(0xff000000u))));
}
#endif

}  // namespace

void cell_texels(const Particle* cells, std::size_t count, CellColoring coloring,
                 std::uint32_t* texels) {
    if (coloring == CellColoring::Thermal) {
        const std::uint32_t* const table = thermal_table().data();
        for (std::size_t k = 0; k < count; ++k) {
            const Particle& cell = cells[k];
            texels[k] = cell.material == MaterialID::Air ? to_texel(cell.color)
                                                         : table[thermal_index(cell.temp)];
        }
        return;
    }
    const bool use_temp_coloring = coloring == CellColoring::Temperature;
    std::size_t k = 0;
#if defined(__SSE2__)
    static_assert(sizeof(sf::Color) == 4, "a colour is its four bytes, red first");
    if (use_temp_coloring) {
        static_assert(sizeof(Particle) == 16 && offsetof(Particle, temp) == 4 &&
                          offsetof(Particle, color) == 8,
                      "a cell is four 32-bit lanes: material, temperature, colour, flag");
        for (; k + 4 <= count; k += 4) {
            // Four cells, turned so that each vector holds one field of all four.
            const float* const fields = reinterpret_cast<const float*>(cells + k);
            __m128 materials = _mm_loadu_ps(fields);
            __m128 temps = _mm_loadu_ps(fields + 4);
            __m128 colors = _mm_loadu_ps(fields + 8);
            __m128 flags = _mm_loadu_ps(fields + 12);
            _MM_TRANSPOSE4_PS(materials, temps, colors, flags);
            // The material is the lowest byte of its lane; the bytes after it are padding.
            const __m128i air =
                _mm_cmpeq_epi32(_mm_and_si128(_mm_castps_si128(materials), _mm_set1_epi32(0xff)),
                                _mm_setzero_si128());
            const __m128i own = _mm_castps_si128(colors);
            const __m128i hot = temperature_texels(temps);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(texels + k),
                             _mm_or_si128(_mm_and_si128(air, own), _mm_andnot_si128(air, hot)));
        }
    }
#endif
    for (; k < count; ++k) {
        texels[k] = to_texel(cell_color(cells[k], use_temp_coloring));
    }
}
