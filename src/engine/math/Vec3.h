#pragma once

#include "engine/math/MathUtil.h"

#include <cmath>

namespace zelvar {

/// A point or direction in the left-handed world: x right, y up, z forward [m].
struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 down() { return {0, -1, 0}; }
    static constexpr Vec3 left() { return {-1, 0, 0}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
    static constexpr Vec3 back() { return {0, 0, -1}; }

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    constexpr Vec3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }

    /// Component 0, 1 or 2 (x, y, z).
    constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    /// Equal when the squared distance is below 1e-10.
    constexpr bool operator==(Vec3 o) const { return (*this - o).sqrMagnitude() < 1e-10f; }
    constexpr bool operator!=(Vec3 o) const { return !(*this == o); }

    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    /// Unit vector; the zero vector when the length is 1e-5 or less.
    Vec3 normalized() const {
        float m = magnitude();
        return m > 1e-5f ? *this / m : zero();
    }
    void normalize() { *this = normalized(); }

    static constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static constexpr Vec3 cross(Vec3 a, Vec3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float distance(Vec3 a, Vec3 b) { return (a - b).magnitude(); }
    /// Interpolates with t clamped to [0, 1].
    static constexpr Vec3 lerp(Vec3 a, Vec3 b, float t) { return lerpUnclamped(a, b, MathUtil::clamp01(t)); }
    static constexpr Vec3 lerpUnclamped(Vec3 a, Vec3 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    /// Component-wise product.
    static constexpr Vec3 scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static constexpr Vec3 min(Vec3 a, Vec3 b) {
        return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
    }
    static constexpr Vec3 max(Vec3 a, Vec3 b) {
        return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
    }

    /// Unsigned angle between the directions [deg], in [0, 180]; 0 when either is (near) zero.
    static float angle(Vec3 a, Vec3 b) {
        // In double throughout: in float, parallel vectors come out a hundredth of a degree apart.
        const double a2 = double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z;
        const double b2 = double(b.x) * b.x + double(b.y) * b.y + double(b.z) * b.z;
        const double den = std::sqrt(a2 * b2);
        if (den < 1e-15) return 0.0f;
        double c = (double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z) / den;
        c = c < -1.0 ? -1.0 : (c > 1.0 ? 1.0 : c);
        return static_cast<float>(std::acos(c) * (180.0 / 3.14159265358979323846));
    }
    /// Angle from a to b [deg], positive when turning about axis takes a toward b.
    static float signedAngle(Vec3 a, Vec3 b, Vec3 axis) {
        float s = dot(axis, cross(a, b));
        return s < 0.0f ? -angle(a, b) : angle(a, b);
    }
    /// Component of v along onNormal; zero for a (near) zero normal.
    static Vec3 project(Vec3 v, Vec3 onNormal) {
        float n2 = onNormal.sqrMagnitude();
        if (n2 < 1e-15f) return zero();
        return onNormal * (dot(v, onNormal) / n2);
    }
    static Vec3 projectOnPlane(Vec3 v, Vec3 planeNormal) { return v - project(v, planeNormal); }
    /// Steps current toward target by at most maxDistance [m] without passing it.
    static Vec3 moveTowards(Vec3 current, Vec3 target, float maxDistance) {
        Vec3 d = target - current;
        float m = d.magnitude();
        if (m <= maxDistance || m == 0.0f) return target;
        return current + d / m * maxDistance;
    }
    static Vec3 clampMagnitude(Vec3 v, float maxLength) {
        float m2 = v.sqrMagnitude();
        if (m2 <= maxLength * maxLength) return v;
        return v * (maxLength / std::sqrt(m2));
    }
};

constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }

}  // namespace zelvar
