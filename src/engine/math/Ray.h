#pragma once
#include "engine/math/Vec3.h"

namespace zelvar {

/// A half line from origin along a unit direction.
struct Ray {
    Vec3 origin;
    Vec3 direction{0, 0, 1};

    constexpr Ray() = default;
    /// The direction is normalised.
    Ray(Vec3 o, Vec3 d) : origin(o), direction(d.normalized()) {}
    /// The point `distance` [m] along the ray.
    constexpr Vec3 getPoint(float distance) const { return origin + direction * distance; }
};

} // namespace zelvar
