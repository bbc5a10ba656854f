#pragma once

#include "engine/math/MathUtil.h"

namespace zelvar {

/// A colour with straight (not premultiplied) alpha, each channel nominally in [0, 1].
/// Default-constructed it is transparent black.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;

    constexpr Rgba() = default;
    constexpr Rgba(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Rgba white() { return {1, 1, 1, 1}; }
    static constexpr Rgba black() { return {0, 0, 0, 1}; }
    static constexpr Rgba clear() { return {0, 0, 0, 0}; }
    static constexpr Rgba red() { return {1, 0, 0, 1}; }
    static constexpr Rgba green() { return {0, 1, 0, 1}; }
    static constexpr Rgba blue() { return {0, 0, 1, 1}; }
    static constexpr Rgba gray() { return {0.5f, 0.5f, 0.5f, 1}; }
    static constexpr Rgba yellow() { return {1, 1, 0, 1}; }

    constexpr Rgba operator+(Rgba o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Rgba operator-(Rgba o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    constexpr Rgba operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    /// Channel-wise product (tinting).
    constexpr Rgba operator*(Rgba o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr Rgba operator/(float s) const { return {r / s, g / s, b / s, a / s}; }

    /// Equal when the squared distance over the four channels is below 1e-10.
    constexpr bool operator==(Rgba o) const {
        Rgba d = *this - o;
        return d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a < 1e-10f;
    }
    constexpr bool operator!=(Rgba o) const { return !(*this == o); }

    /// Interpolates with t clamped to [0, 1].
    static constexpr Rgba lerp(Rgba x, Rgba y, float t) { return lerpUnclamped(x, y, MathUtil::clamp01(t)); }
    static constexpr Rgba lerpUnclamped(Rgba x, Rgba y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
};

constexpr Rgba operator*(float s, Rgba c) { return c * s; }

}  // namespace zelvar
