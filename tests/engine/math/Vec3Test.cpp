/*
 * Covers the 3D vector with tables of fixed cases and with random sweeps. The tables pin exact
 * results and cutoffs, while the sweeps check relations that must hold between operations:
 * projection against cross and dot products, and angles against quaternion turns. A tolerance of 0
 * marks results that must match exactly; the others allow for float rounding.
 */
#include "engine/math/Vec3.h"

#include "engine/math/MathTestUtil.h"
#include "engine/math/Quat.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zelvar;
using zelvar::test::randomUnit;
using zelvar::test::randomVec;
using zelvar::test::uniform;
using zelvar::test::vecNear;

TEST(Vec3, NormaliseThreshold) {
    struct Case {
        Vec3 v;
        bool unit;
    };
    // The cutoff is on length, and 1e-5 itself falls on the short side. Three components of 1e-6
    // have a length of about 1.7e-6, so they also give zero.
    const Case cases[] = {
        {{1e-5f, 0, 0}, false}, {{0, -1e-5f, 0}, false}, {{2e-5f, 0, 0}, true}, {{0, 0, -2e-5f}, true},
        {{0, 0, 0}, false},     {{1e-6f, 1e-6f, 1e-6f}, false}, {{3, 4, 0}, true}, {{-1e4f, 2e4f, 5}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v.x << " " << c.v.y << " " << c.v.z);
        const Vec3 n = c.v.normalized();
        if (c.unit) {
            EXPECT_NEAR(n.magnitude(), 1.0f, 1e-6f);
            // Unit length alone would accept a flipped vector; the positive dot product rules that
            // out.
            EXPECT_GT(Vec3::dot(n, c.v), 0.0f);
        } else {
            EXPECT_EQ(n.x, 0.0f);
            EXPECT_EQ(n.y, 0.0f);
            EXPECT_EQ(n.z, 0.0f);
        }
        // The in-place form must agree exactly with the copying form, including for vectors too
        // short to normalise.
        Vec3 m = c.v;
        m.normalize();
        EXPECT_TRUE(vecNear(m, n, 0.0f));
    }
}

TEST(Vec3, EqualityAtSquaredDistance1e10) {
    struct Case {
        Vec3 offset;
        bool equal;
    };
    // The limit applies to the summed squares, not to each component. Three offsets of 0.5e-5 add
    // up to 0.75e-10 and are equal, while three of 0.6e-5 are not.
    const Case cases[] = {
        {{0, 0, 0}, true},          {{0.9e-5f, 0, 0}, true},          {{1.1e-5f, 0, 0}, false},
        {{0, 0, -0.9e-5f}, true},   {{0.6e-5f, 0.6e-5f, 0.6e-5f}, false},  // each small, together 1.08e-10
        {{0.5e-5f, 0.5e-5f, 0.5e-5f}, true}, {{1, 0, 0}, false},
    };
    const Vec3 base{3, -2, 7};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset.x << " " << c.offset.y << " " << c.offset.z);
        // Measured near the origin: far from it float spacing would swamp offsets this small.
        EXPECT_EQ(c.offset == Vec3::zero(), c.equal);
        EXPECT_EQ(c.offset != Vec3::zero(), !c.equal);
    }
    EXPECT_TRUE(base == Vec3(3, -2, 7));
    EXPECT_FALSE(base == Vec3(3, -2, 7.001f));
}

TEST(Vec3, CrossFollowsTheBasis) {
    struct Case {
        Vec3 a, b, out;
    };
    // Swapping the operands flips the sign, as the two right and up rows show. For the last row x
    // = 2 * 6 - 3 * 5 = -3, y = 3 * 4 - 1 * 6 = 6 and z = 1 * 5 - 2 * 4 = -3.
    const Case cases[] = {
        {Vec3::right(), Vec3::up(), Vec3::forward()},
        {Vec3::up(), Vec3::forward(), Vec3::right()},
        {Vec3::forward(), Vec3::right(), Vec3::up()},
        {Vec3::up(), Vec3::right(), Vec3::back()},
        {{1, 2, 3}, {1, 2, 3}, Vec3::zero()},
        {{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}},
    };
    for (const Case& c : cases) EXPECT_TRUE(vecNear(Vec3::cross(c.a, c.b), c.out, 0.0f));
    // A positive turn about an axis moves a vector toward axis x vector.
    for (int i = 0; i < 100; ++i) {
        const Vec3 axis = randomUnit();
        // Removing the part along the axis leaves v perpendicular to it. The change from a
        // one-degree turn then has a dot product of sin(1°) * |v|² with axis x v, which is
        // positive for a nonzero v.
        const Vec3 v = Vec3::projectOnPlane(randomVec(), axis);
        const Vec3 turned = Quat::angleAxis(1.0f, axis) * v;
        ASSERT_GT(Vec3::dot(turned - v, Vec3::cross(axis, v)), 0.0f);
    }
}

TEST(Vec3, AngleBetweenVectors) {
    struct Case {
        Vec3 a, b;
        float deg;
    };
    const Case cases[] = {
        {Vec3::right(), Vec3::up(), 90},
        {{1, 1, 0}, Vec3::right(), 45},
        {{2, 0, 0}, {5, 0, 0}, 0},
        {{0.3f, -0.7f, 0.2f}, {0.3f, -0.7f, 0.2f}, 0},
        {{1e4f, 3e4f, -2e4f}, {1e4f, 3e4f, -2e4f}, 0},
        {{1, 2, 3}, {-1, -2, -3}, 180},
        {{1e-3f, 0, 0}, {-5e3f, 0, 0}, 180},
        {Vec3::zero(), Vec3::up(), 0},
        {{1e-8f, 0, 0}, {0, 1e-8f, 0}, 0},  // too short to have a direction
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.x << " " << c.a.y << " " << c.a.z << " / " << c.b.x << " " << c.b.y
                                        << " " << c.b.z);
        const float a = Vec3::angle(c.a, c.b);
        // Rounding can push the cosine of two parallel vectors slightly above 1, where acos
        // returns NaN.
        ASSERT_FALSE(std::isnan(a));
        // This is tight for small angles: a cosine just 6e-8 below 1 already corresponds to about
        // 0.02 degrees, twenty times the tolerance.
        EXPECT_NEAR(a, c.deg, 1e-3f);
        EXPECT_NEAR(Vec3::angle(c.b, c.a), a, 1e-6f);
    }
}

TEST(Vec3, SignedAngleAgreesWithTheTurn) {
    for (int i = 0; i < 200; ++i) {
        const Vec3 axis = randomUnit();
        // v must lie in the plane of the turn, otherwise the angle between v and its turned copy
        // would be smaller than deg.
        const Vec3 v = Vec3::projectOnPlane(randomVec(), axis);
        // Stays clear of ±180, where rounding could flip the sign of the result.
        const float deg = uniform(-179, 179);
        ASSERT_NEAR(Vec3::signedAngle(v, Quat::angleAxis(deg, axis) * v, axis), deg, 1e-2f);
    }
    EXPECT_NEAR(Vec3::signedAngle(Vec3::forward(), Vec3::right(), Vec3::up()), 90.0f, 1e-4f);
    // The same pair seen from the opposite axis gives the opposite sign.
    EXPECT_NEAR(Vec3::signedAngle(Vec3::forward(), Vec3::right(), Vec3::down()), -90.0f, 1e-4f);
}

TEST(Vec3, ProjectionSplitsAVector) {
    for (int i = 0; i < 100; ++i) {
        // n is not normalised, so both projections have to allow for its length themselves.
        const Vec3 v = randomVec(), n = randomVec();
        const Vec3 along = Vec3::project(v, n), across = Vec3::projectOnPlane(v, n);
        ASSERT_TRUE(vecNear(along + across, v, 1e-4f));
        ASSERT_NEAR(Vec3::dot(across, n), 0.0f, 1e-3f);
        // A zero cross product means that along is parallel to n; with the two checks above, this
        // fixes the split completely.
        ASSERT_NEAR(Vec3::cross(along, n).magnitude(), 0.0f, 1e-3f);
    }
    // A zero vector has no direction to project on, so the projection is zero and the plane form
    // returns its input. The two parts still add up to the original vector.
    EXPECT_TRUE(vecNear(Vec3::project({1, 2, 3}, Vec3::zero()), Vec3::zero(), 0.0f));
    EXPECT_TRUE(vecNear(Vec3::projectOnPlane({1, 2, 3}, Vec3::zero()), {1, 2, 3}, 0.0f));
    // Neither the length nor the sign of n matters: the dot product is -10, divided by 25 gives
    // -0.4, and times -5 gives 2.
    EXPECT_TRUE(vecNear(Vec3::project({1, 2, 3}, {0, -5, 0}), {0, 2, 0}, 1e-6f));
}

TEST(Vec3, StepsAndClamps) {
    struct Case {
        Vec3 from, to;
        float maxDist;
        Vec3 out;
    };
    // The distance to {0, 3, 4} is 5, so the limits 10 and 5 both arrive exactly. When from equals
    // to there is no direction to step in, and the point must stay put rather than divide by a
    // zero distance.
    const Case cases[] = {
        {{0, 0, 0}, {10, 0, 0}, 3, {3, 0, 0}},
        {{0, 0, 0}, {0, 3, 4}, 10, {0, 3, 4}},  // never passes the target
        {{0, 0, 0}, {0, 3, 4}, 5, {0, 3, 4}},
        {{1, 1, 1}, {1, 1, 1}, 2, {1, 1, 1}},
        {{0, 0, 0}, {0, 0, -8}, 2, {0, 0, -2}},
    };
    for (const Case& c : cases) EXPECT_TRUE(vecNear(Vec3::moveTowards(c.from, c.to, c.maxDist), c.out, 1e-6f));

    // A length of 10 is cut to 5 by halving each component, which keeps the direction; the next
    // vector has length 1 and must come back untouched.
    EXPECT_TRUE(vecNear(Vec3::clampMagnitude({0, 6, 8}, 5), {0, 3, 4}, 1e-6f));
    EXPECT_TRUE(vecNear(Vec3::clampMagnitude({0, 0.6f, 0.8f}, 5), {0, 0.6f, 0.8f}, 0.0f));
    EXPECT_TRUE(vecNear(Vec3::min({1, -2, 3}, {0, 5, 3}), {0, -2, 3}, 0.0f));
    EXPECT_TRUE(vecNear(Vec3::max({1, -2, 3}, {0, 5, 3}), {1, 5, 3}, 0.0f));
    EXPECT_TRUE(vecNear(Vec3::scale({1, -2, 3}, {2, 3, -1}), {2, -6, -3}, 0.0f));
}

TEST(Vec3, LerpClampsOnlyWhenAsked) {
    const Vec3 a{0, 10, -2}, b{4, 20, 2};
    struct Case {
        float t;
        Vec3 clamped, unclamped;
    };
    // At t = -1 the unclamped form steps back by b - a = {4, 10, 4}, giving {-4, 0, -6}, while the
    // clamped form stays at a. At t = 2 it goes the same amount beyond b.
    const Case cases[] = {
        {0, a, a}, {1, b, b}, {0.25f, {1, 12.5f, -1}, {1, 12.5f, -1}}, {-1, a, {-4, 0, -6}}, {2, b, {8, 30, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_TRUE(vecNear(Vec3::lerp(a, b, c.t), c.clamped, 1e-6f));
        EXPECT_TRUE(vecNear(Vec3::lerpUnclamped(a, b, c.t), c.unclamped, 1e-6f));
    }
}

TEST(Vec3, IndexingAndConstants) {
    Vec3 v{1, 2, 3};
    // Indexing yields a reference, so the write must show up in y and leave the neighbours alone.
    v[1] = 7;
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v.y, 7.0f);
    EXPECT_EQ(v[2], 3.0f);
    static_assert(Vec3::right().x == 1 && Vec3::left().x == -1 && Vec3::up().y == 1 && Vec3::down().y == -1 &&
                  Vec3::forward().z == 1 && Vec3::back().z == -1 && Vec3::one().z == 1);
    // Evaluated at compile time, so these operators and the tolerant equality must remain
    // constexpr.
    static_assert((Vec3{1, 2, 3} + Vec3{1, 1, 1} * 2.0f - Vec3{0, 0, 1}) / 2.0f == Vec3{1.5f, 2, 2});
    EXPECT_NEAR(Vec3::distance({1, 1, 1}, {4, 5, 1}), 5.0f, 1e-6f);
}
