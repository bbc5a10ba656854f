#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace zelvar {

/// Scalar helpers shared by the vector, rotation and smoothing code.
struct MathUtil {
    static constexpr float kPi = 3.14159265358979323846f;
    static constexpr float kDeg2Rad = kPi / 180.0f;
    static constexpr float kRad2Deg = 180.0f / kPi;
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    static constexpr float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
    static constexpr int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
    static constexpr float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }

    /// Interpolates with t clamped to [0, 1].
    static constexpr float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
    static constexpr float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

    /// Where v lies between a and b, clamped to [0, 1]; 0 when a == b.
    static constexpr float inverseLerp(float a, float b, float v) {
        return a != b ? clamp01((v - a) / (b - a)) : 0.0f;
    }

    /// Wraps t into [0, length).
    static float repeat(float t, float length) {
        float r = t - std::floor(t / length) * length;
        return clamp(r, 0.0f, length);
    }

    /// Shortest signed difference from a to b [deg], in [-180, 180].
    static float deltaAngle(float a, float b) {
        float d = repeat(b - a, 360.0f);
        if (d > 180.0f) d -= 360.0f;
        return d;
    }

    static constexpr float moveTowards(float current, float target, float maxDelta) {
        float d = target - current;
        if ((d < 0 ? -d : d) <= maxDelta) return target;
        return current + (d < 0 ? -maxDelta : maxDelta);
    }

    /// Equal within a tolerance that scales with the magnitudes.
    static bool approximately(float a, float b) {
        float scale = std::fmax(std::fabs(a), std::fabs(b));
        return std::fabs(b - a) < std::fmax(1e-6f * scale, std::numeric_limits<float>::epsilon() * 8.0f);
    }

    /// Nearest whole number, halves to the even neighbour (-0.5 gives -0).
    static float roundHalfEven(float v) { return std::nearbyint(v); }
    /// Rounded as roundHalfEven, held to the int range; NaN gives 0 (a bare cast is undefined
    /// beyond the range, and shows nonsense such as -2147483648).
    static int roundToInt(float v) { return static_cast<int>(roundToLong(v, INT32_MIN, INT32_MAX)); }
    /// The same for wider figures, held to [lo, hi].
    static long long roundToLong(double v, long long lo = -9007199254740992LL, long long hi = 9007199254740992LL) {
        if (std::isnan(v)) return 0;
        const double r = std::nearbyint(v);
        if (r <= static_cast<double>(lo)) return lo;
        if (r >= static_cast<double>(hi)) return hi;
        return static_cast<long long>(r);
    }

    /// 1 for zero and positive values, -1 for negative ones.
    static constexpr float sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

    /// Wraps an angle [deg] into [0, 360).
    static float wrap360(float deg) {
        float r = std::fmod(deg, 360.0f);
        if (r < 0.0f) r += 360.0f;
        // A tiny negative remainder rounds up to exactly 360 in float; -0 becomes +0.
        if (r >= 360.0f || r == 0.0f) r = 0.0f;
        return r;
    }
};

}  // namespace zelvar
