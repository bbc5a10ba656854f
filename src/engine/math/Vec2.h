/*
 * A pair of floats with the arithmetic, length and interpolation helpers that 2D code needs.
 * Operators return new values except the compound ones, which change the vector in place.
 * Length-based helpers build on sqrMagnitude, and the clamped blend on the unclamped one.
 */
#pragma once

#include "engine/math/MathUtil.h"

#include <cmath>

namespace zelvar {

struct Vec2 {
    float x = 0, y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vec2 zero() { return {0, 0}; }
    static constexpr Vec2 one() { return {1, 1}; }
    static constexpr Vec2 up() { return {0, 1}; }
    static constexpr Vec2 down() { return {0, -1}; }
    static constexpr Vec2 left() { return {-1, 0}; }
    static constexpr Vec2 right() { return {1, 0}; }

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    constexpr Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr Vec2& operator/=(float s) { x /= s; y /= s; return *this; }

    /// Equal when the squared distance is below 1e-10.
    constexpr bool operator==(Vec2 o) const { return (*this - o).sqrMagnitude() < 1e-10f; }
    // Inherits the tolerance of ==, so vectors differing by 5e-6 on each axis do not count as
    // different.
    constexpr bool operator!=(Vec2 o) const { return !(*this == o); }

    // Avoids the square root, so it suits comparisons against a squared limit.
    constexpr float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    /// Unit vector; the zero vector when the length is 1e-5 or less.
    Vec2 normalized() const {
        float m = magnitude();
        return m > 1e-5f ? *this / m : zero();
    }
    void normalize() { *this = normalized(); }

    static constexpr float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
    static float distance(Vec2 a, Vec2 b) { return (a - b).magnitude(); }
    /// Interpolates with t clamped to [0, 1].
    static constexpr Vec2 lerp(Vec2 a, Vec2 b, float t) { return lerpUnclamped(a, b, MathUtil::clamp01(t)); }
    // t outside [0, 1] extrapolates: from (0, 0) to (10, 0), t = 1.5 gives (15, 0).
    static constexpr Vec2 lerpUnclamped(Vec2 a, Vec2 b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
    static constexpr Vec2 scale(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
    static Vec2 moveTowards(Vec2 current, Vec2 target, float maxDistance) {
        Vec2 d = target - current;
        float m = d.magnitude();
        // Returning target itself makes the arrival exact. The zero test matters for a negative
        // maxDistance, where d / m would otherwise be 0 / 0.
        if (m <= maxDistance || m == 0.0f) return target;
        // From (0, 0) towards (3, 4) by 2, m is 5 and the result is (1.2, 1.6).
        return current + d / m * maxDistance;
    }
};

constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }

}  // namespace zelvar
