#pragma once

#include "engine/math/Vec3.h"

#include <cmath>

namespace zelvar {

/// A double-precision point or offset, for distances where a float would round to metres
/// (planetary positions). Converted to Vec3 only once it is relative to something near.
struct DVec3 {
    double x = 0, y = 0, z = 0;

    constexpr DVec3() = default;
    constexpr DVec3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    constexpr explicit DVec3(Vec3 v) : x(v.x), y(v.y), z(v.z) {}

    constexpr Vec3 toVec3() const { return {float(x), float(y), float(z)}; }

    constexpr DVec3 operator+(DVec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr DVec3 operator-(DVec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr DVec3 operator-() const { return {-x, -y, -z}; }
    constexpr DVec3 operator*(double s) const { return {x * s, y * s, z * s}; }
    constexpr DVec3 operator/(double s) const { return {x / s, y / s, z / s}; }
    constexpr DVec3& operator+=(DVec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr DVec3& operator-=(DVec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }

    constexpr double sqrMagnitude() const { return x * x + y * y + z * z; }
    double magnitude() const { return std::sqrt(sqrMagnitude()); }
    static constexpr double dot(DVec3 a, DVec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static constexpr DVec3 cross(DVec3 a, DVec3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
};

} // namespace zelvar
