#pragma once

// The value types of the window library that the world and everything below the picture use: a
// colour (sf::Color), a pair of numbers (sf::Vector2) and the rectangle a cell is drawn as
// (sf::IntRect, of the grid's geometry). The core includes them from here and nothing else of the
// library, so that it builds without the library's windows, fonts and textures. The normal build
// takes the library's own; the portable build (SILTBOX_PORTABLE_CORE), made where the library is
// not built for the compiler at hand, takes the copies below, with the same names, layout and
// arithmetic, for what the core uses of them.

#ifndef SILTBOX_PORTABLE_CORE

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Vector2.hpp>

#else

#include <cstdint>

namespace sf {

using Int8 = std::int8_t;
using Uint8 = std::uint8_t;
using Int16 = std::int16_t;
using Uint16 = std::uint16_t;
using Int32 = std::int32_t;
using Uint32 = std::uint32_t;
using Int64 = std::int64_t;
using Uint64 = std::uint64_t;

class Color {
public:
    constexpr Color() : r(0), g(0), b(0), a(255) {}
    constexpr Color(Uint8 red, Uint8 green, Uint8 blue, Uint8 alpha = 255)
        : r(red), g(green), b(blue), a(alpha) {}
    // The four channels as one number, red in the top byte.
    constexpr Uint32 toInteger() const {
        return static_cast<Uint32>(r) << 24 | static_cast<Uint32>(g) << 16 |
               static_cast<Uint32>(b) << 8 | a;
    }

    Uint8 r;
    Uint8 g;
    Uint8 b;
    Uint8 a;
};

constexpr bool operator==(const Color& left, const Color& right) {
    return left.r == right.r && left.g == right.g && left.b == right.b && left.a == right.a;
}
constexpr bool operator!=(const Color& left, const Color& right) {
    return !(left == right);
}

template <typename T>
class Vector2 {
public:
    constexpr Vector2() : x(0), y(0) {}
    constexpr Vector2(T x, T y) : x(x), y(y) {}
    template <typename U>
    constexpr explicit Vector2(const Vector2<U>& vector)
        : x(static_cast<T>(vector.x)), y(static_cast<T>(vector.y)) {}

    T x;
    T y;
};

template <typename T>
constexpr Vector2<T> operator-(const Vector2<T>& right) {
    return Vector2<T>(-right.x, -right.y);
}
template <typename T>
constexpr Vector2<T>& operator+=(Vector2<T>& left, const Vector2<T>& right) {
    left.x += right.x;
    left.y += right.y;
    return left;
}
template <typename T>
constexpr Vector2<T>& operator-=(Vector2<T>& left, const Vector2<T>& right) {
    left.x -= right.x;
    left.y -= right.y;
    return left;
}
template <typename T>
constexpr Vector2<T> operator+(const Vector2<T>& left, const Vector2<T>& right) {
    return Vector2<T>(left.x + right.x, left.y + right.y);
}
template <typename T>
constexpr Vector2<T> operator-(const Vector2<T>& left, const Vector2<T>& right) {
    return Vector2<T>(left.x - right.x, left.y - right.y);
}
template <typename T>
constexpr Vector2<T> operator*(const Vector2<T>& left, T right) {
    return Vector2<T>(left.x * right, left.y * right);
}
template <typename T>
constexpr Vector2<T> operator*(T left, const Vector2<T>& right) {
    return Vector2<T>(right.x * left, right.y * left);
}
template <typename T>
constexpr Vector2<T>& operator*=(Vector2<T>& left, T right) {
    left.x *= right;
    left.y *= right;
    return left;
}
template <typename T>
constexpr Vector2<T> operator/(const Vector2<T>& left, T right) {
    return Vector2<T>(left.x / right, left.y / right);
}
template <typename T>
constexpr Vector2<T>& operator/=(Vector2<T>& left, T right) {
    left.x /= right;
    left.y /= right;
    return left;
}
template <typename T>
constexpr bool operator==(const Vector2<T>& left, const Vector2<T>& right) {
    return left.x == right.x && left.y == right.y;
}
template <typename T>
constexpr bool operator!=(const Vector2<T>& left, const Vector2<T>& right) {
    return !(left == right);
}

using Vector2i = Vector2<int>;
using Vector2u = Vector2<unsigned int>;
using Vector2f = Vector2<float>;

template <typename T>
class Rect {
public:
    constexpr Rect() : left(0), top(0), width(0), height(0) {}
    constexpr Rect(T left, T top, T width, T height)
        : left(left), top(top), width(width), height(height) {}

    T left;
    T top;
    T width;
    T height;
};

template <typename T>
constexpr bool operator==(const Rect<T>& a, const Rect<T>& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}
template <typename T>
constexpr bool operator!=(const Rect<T>& a, const Rect<T>& b) {
    return !(a == b);
}

using IntRect = Rect<int>;

}  // namespace sf

#endif
