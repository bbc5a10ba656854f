#pragma once

#include "engine/math/Vec3.h"

namespace zelvar {

/// A rotation as a unit quaternion (x, y, z vector part, w scalar part).
/// Angles follow the left-handed world: +90 about +y turns +z to +x, about +x turns +y to +z,
/// about +z turns +x to +y.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quat identity() { return {0, 0, 0, 1}; }

    /// The rotation R_y(y)·R_x(x)·R_z(z) [deg]: turns first about z, then x, then y.
    static Quat euler(float xDeg, float yDeg, float zDeg);
    static Quat euler(Vec3 deg) { return euler(deg.x, deg.y, deg.z); }
    /// Euler angles [deg], each in [0, 360), such that euler(eulerAngles()) is this rotation.
    /// At x = ±90 the z angle is 0 and y carries the whole turn.
    Vec3 eulerAngles() const;

    /// Rotation by deg [deg] about axis (need not be unit length; zero gives identity).
    static Quat angleAxis(float deg, Vec3 axis);
    /// Angle [deg] in [0, 360) and unit axis; identity gives 0 about +x.
    void toAngleAxis(float& deg, Vec3& axis) const;

    /// Rotation taking +z to forward with +y as close to up as possible. A zero forward gives
    /// identity; a forward parallel to up gives a pure pitch (heading 0).
    static Quat lookRotation(Vec3 forward, Vec3 up = Vec3::up());
    /// Smallest rotation taking the direction from to the direction to.
    static Quat fromToRotation(Vec3 from, Vec3 to);
    /// Turns from toward to by at most maxDeg [deg].
    static Quat rotateTowards(Quat from, Quat to, float maxDeg);

    constexpr Quat conjugate() const { return {-x, -y, -z, w}; }
    Quat inverse() const;
    Quat normalized() const;
    void normalize() { *this = normalized(); }

    static constexpr float dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    /// Angle of the rotation between a and b [deg], in [0, 180].
    static float angle(Quat a, Quat b);

    /// Normalised linear blend the short way round, t clamped to [0, 1].
    static Quat lerp(Quat a, Quat b, float t);
    static Quat lerpUnclamped(Quat a, Quat b, float t);
    /// Spherical blend the short way round, t clamped to [0, 1].
    static Quat slerp(Quat a, Quat b, float t);
    static Quat slerpUnclamped(Quat a, Quat b, float t);

    /// Composition: (a * b) * v == a * (b * v).
    constexpr Quat operator*(Quat b) const {
        return {w * b.x + x * b.w + y * b.z - z * b.y,
                w * b.y - x * b.z + y * b.w + z * b.x,
                w * b.z + x * b.y - y * b.x + z * b.w,
                w * b.w - x * b.x - y * b.y - z * b.z};
    }
    constexpr Quat& operator*=(Quat b) { return *this = *this * b; }

    /// Rotates v.
    constexpr Vec3 operator*(Vec3 v) const {
        Vec3 u{x, y, z};
        Vec3 t = Vec3::cross(u, v) * 2.0f;
        return v + t * w + Vec3::cross(u, t);
    }

    /// Same rotation: q and -q are equal.
    bool operator==(Quat o) const;
    bool operator!=(Quat o) const { return !(*this == o); }
};

}  // namespace zelvar
