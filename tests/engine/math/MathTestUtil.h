/*
 * Gives the math tests tolerance checks that explain their failures, and random vectors and
 * rotations drawn from one seeded generator.
 */
#pragma once

#include "engine/math/Quat.h"
#include "engine/math/Vec3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace zelvar::test {

// The tolerance applies to each component separately. A NaN fails the comparisons and so is
// reported as a mismatch.
inline ::testing::AssertionResult vecNear(Vec3 a, Vec3 b, float tol) {
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                         << b.y << ", " << b.z << "), tolerance " << tol;
}

/// Same rotation (q or -q), judged by how far they turn test vectors apart.
inline ::testing::AssertionResult sameRotation(Quat a, Quat b, float tol = 1e-5f) {
    // Three perpendicular directions fix a rotation completely, and q and -q turn them alike, so
    // signs need no special care.
    for (Vec3 v : {Vec3::right(), Vec3::up(), Vec3::forward()}) {
        if (!vecNear(a * v, b * v, tol))
            return ::testing::AssertionFailure()
                   << "rotations differ: (" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x
                   << ", " << b.y << ", " << b.z << ", " << b.w << ")";
    }
    return ::testing::AssertionSuccess();
}

inline std::mt19937& rng() {
    // The inline function shares one generator across the whole test program, so the values a test
    // sees depend on the draws made before it.
    static std::mt19937 r(12345);
    return r;
}

inline float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng()); }

inline Vec3 randomVec(float lo = -10.0f, float hi = 10.0f) { return {uniform(lo, hi), uniform(lo, hi), uniform(lo, hi)}; }

inline Vec3 randomUnit() {
    for (;;) {
        Vec3 v = randomVec(-1.0f, 1.0f);
        float m = v.magnitude();
        // Dropping points outside the unit ball keeps directions even instead of crowding towards
        // the cube's corners; very short vectors are dropped before the division.
        if (m > 0.1f && m <= 1.0f) return v / m;
    }
}

inline Quat randomRotation() { return Quat::angleAxis(uniform(-180.0f, 180.0f), randomUnit()); }

}  // namespace zelvar::test
