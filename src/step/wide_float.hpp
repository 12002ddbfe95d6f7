#pragma once

#include <array>
#include <cstdint>
#include <cstring>

// Four lanes of 32 bits in one value, and the few operations the step does on them: four floats
// (WideFloat), four words (WideWords) and one grid cell of 16 bytes (WideCell). With SSE2 each is
// one register; without it (or with SILTBOX_SCALAR_WIDE defined) each is four scalars, the same
// operations lane by lane. Every float operation rounds as float arithmetic does, lane by lane,
// so both instances give the same bits.
#if defined(__SSE2__) && !defined(SILTBOX_SCALAR_WIDE)
#define SILTBOX_WIDE_SSE2 1
#include <emmintrin.h>
#endif

namespace step {

#if SILTBOX_WIDE_SSE2
struct WideFloat {
    __m128 v;
};
struct WideWords {
    __m128i v;
};
struct WideCell {
    __m128i v;
};
#else
struct WideFloat {
    std::array<float, 4> v;
};
struct WideWords {
    std::array<std::uint32_t, 4> v;
};
struct WideCell {
    std::array<std::uint32_t, 4> v;
};
#endif

// A mask of lanes, all ones where a lane is chosen: a table's row, kept aligned for SSE2.
using LaneMask = std::array<std::uint32_t, 4>;

inline WideFloat wide_set(float a, float b, float c, float d) {
#if SILTBOX_WIDE_SSE2
    return {_mm_setr_ps(a, b, c, d)};
#else
    return {{a, b, c, d}};
#endif
}

inline WideFloat wide_splat(float a) {
#if SILTBOX_WIDE_SSE2
    return {_mm_set1_ps(a)};
#else
    return {{a, a, a, a}};
#endif
}

template <int i>
inline float lane(WideFloat a) {
#if SILTBOX_WIDE_SSE2
    return _mm_cvtss_f32(_mm_shuffle_ps(a.v, a.v, _MM_SHUFFLE(i, i, i, i)));
#else
    return a.v[i];
#endif
}

// Every lane set to lane i.
template <int i>
inline WideFloat spread(WideFloat a) {
#if SILTBOX_WIDE_SSE2
    return {_mm_shuffle_ps(a.v, a.v, _MM_SHUFFLE(i, i, i, i))};
#else
    return wide_splat(a.v[i]);
#endif
}

inline WideFloat operator+(WideFloat a, WideFloat b) {
#if SILTBOX_WIDE_SSE2
    return {_mm_add_ps(a.v, b.v)};
#else
    return {{a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3]}};
#endif
}

inline WideFloat operator-(WideFloat a, WideFloat b) {
#if SILTBOX_WIDE_SSE2
    return {_mm_sub_ps(a.v, b.v)};
#else
    return {{a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2], a.v[3] - b.v[3]}};
#endif
}

inline WideFloat operator*(WideFloat a, WideFloat b) {
#if SILTBOX_WIDE_SSE2
    return {_mm_mul_ps(a.v, b.v)};
#else
    return {{a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3]}};
#endif
}

// `a` in the lanes of `mask`, `b` in the others.
inline WideFloat wide_select(const LaneMask& mask, WideFloat a, WideFloat b) {
#if SILTBOX_WIDE_SSE2
    const __m128 m = _mm_load_ps(reinterpret_cast<const float*>(mask.data()));
    return {_mm_or_ps(_mm_and_ps(m, a.v), _mm_andnot_ps(m, b.v))};
#else
    WideFloat chosen;
    for (int k = 0; k < 4; ++k) {
        chosen.v[k] = mask[static_cast<std::size_t>(k)] != 0 ? a.v[k] : b.v[k];
    }
    return chosen;
#endif
}

// `a` in the lanes of `mask`, +0 in the others.
inline WideFloat wide_keep(const LaneMask& mask, WideFloat a) {
#if SILTBOX_WIDE_SSE2
    return {_mm_and_ps(_mm_load_ps(reinterpret_cast<const float*>(mask.data())), a.v)};
#else
    WideFloat kept;
    for (int k = 0; k < 4; ++k) {
        kept.v[k] = mask[static_cast<std::size_t>(k)] != 0 ? a.v[k] : 0.0f;
    }
    return kept;
#endif
}

// {a1, a2, x, x}: a row of three moved one place to the left, x entering at the right.
inline WideFloat slide_in_right(WideFloat a, const float& x) {
#if SILTBOX_WIDE_SSE2
    return {_mm_shuffle_ps(a.v, _mm_load_ss(&x), _MM_SHUFFLE(0, 0, 2, 1))};
#else
    return {{a.v[1], a.v[2], x, x}};
#endif
}

// {x, a0, a1, a1}: a row of three moved one place to the right, x entering at the left.
inline WideFloat slide_in_left(WideFloat a, const float& x) {
#if SILTBOX_WIDE_SSE2
    return {_mm_move_ss(_mm_shuffle_ps(a.v, a.v, _MM_SHUFFLE(1, 1, 0, 0)), _mm_load_ss(&x))};
#else
    return {{x, a.v[0], a.v[1], a.v[1]}};
#endif
}

inline WideWords words_set(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
#if SILTBOX_WIDE_SSE2
    return {_mm_setr_epi32(static_cast<int>(a), static_cast<int>(b), static_cast<int>(c),
                           static_cast<int>(d))};
#else
    return {{a, b, c, d}};
#endif
}

// Bit k set where lane k of `words` shares a bit with `bits`.
inline unsigned lanes_sharing(WideWords words, std::uint32_t bits) {
#if SILTBOX_WIDE_SSE2
    const __m128i none = _mm_cmpeq_epi32(
        _mm_and_si128(words.v, _mm_set1_epi32(static_cast<int>(bits))), _mm_setzero_si128());
    return ~static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(none))) & 0xfu;
#else
    unsigned found = 0;
    for (unsigned k = 0; k < 4; ++k) {
        found |= unsigned{(words.v[k] & bits) != 0} << k;
    }
    return found;
#endif
}

// A cell of 16 bytes, read and written in one piece.
inline WideCell cell_load(const void* from) {
#if SILTBOX_WIDE_SSE2
    return {_mm_loadu_si128(static_cast<const __m128i*>(from))};
#else
    WideCell cell;
    std::memcpy(cell.v.data(), from, sizeof cell.v);
    return cell;
#endif
}

inline void cell_store(void* to, WideCell cell) {
#if SILTBOX_WIDE_SSE2
    _mm_storeu_si128(static_cast<__m128i*>(to), cell.v);
#else
    std::memcpy(to, cell.v.data(), sizeof cell.v);
#endif
}

inline WideCell cell_from_words(std::uint32_t a, std::uint32_t b, std::uint32_t c,
                                std::uint32_t d) {
    // A cell's four words are laid out as any four words are.
    return {words_set(a, b, c, d).v};
}

// The cell's word 0.
inline std::uint32_t cell_first_word(WideCell cell) {
#if SILTBOX_WIDE_SSE2
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(cell.v));
#else
    return cell.v[0];
#endif
}

// The cell with `x` in word 1, as a float.
inline WideCell cell_with_float_1(WideCell cell, float x) {
#if SILTBOX_WIDE_SSE2
    const __m128 fields = _mm_castsi128_ps(cell.v);
    const __m128 low = _mm_unpacklo_ps(fields, _mm_set_ss(x));
    return {_mm_castps_si128(_mm_shuffle_ps(low, fields, _MM_SHUFFLE(3, 2, 1, 0)))};
#else
    std::memcpy(&cell.v[1], &x, sizeof x);
    return cell;
#endif
}

// Word 1 of the cell, as a float, in every lane.
inline WideFloat cell_float_1(WideCell cell) {
#if SILTBOX_WIDE_SSE2
    return spread<1>(WideFloat{_mm_castsi128_ps(cell.v)});
#else
    float x = 0.0f;
    std::memcpy(&x, &cell.v[1], sizeof x);
    return wide_splat(x);
#endif
}

// The cell with `half` in its sixteen bits 6 (bytes 12 and 13).
inline WideCell cell_with_half_6(WideCell cell, std::uint16_t half) {
#if SILTBOX_WIDE_SSE2
    return {_mm_insert_epi16(cell.v, half, 6)};
#else
    unsigned char* const bytes = reinterpret_cast<unsigned char*>(cell.v.data());
    bytes[12] = static_cast<unsigned char>(half & 0xffu);
    bytes[13] = static_cast<unsigned char>(half >> 8);
    return cell;
#endif
}

}  // namespace step
