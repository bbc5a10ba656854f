/*
 * Pins down the two small-length cutoffs of the 2D vector, one for normalising and one for
 * equality, then its arithmetic, interpolation and stepping.
 */
#include "engine/math/Vec2.h"

#include <gtest/gtest.h>

using namespace zelvar;

TEST(Vec2, NormaliseThresholdAndEquality) {
    struct Case {
        Vec2 v;
        bool unit;
    };
    // A length of 1e-5 still counts as too short and normalises to zero.
    const Case cases[] = {{{1e-5f, 0}, false}, {{0, 2e-5f}, true}, {{0, 0}, false}, {{3, -4}, true}};
    for (const Case& c : cases) {
        const Vec2 n = c.v.normalized();
        EXPECT_NEAR(n.magnitude(), c.unit ? 1.0f : 0.0f, 1e-6f) << c.v.x << " " << c.v.y;
    }
    // Equality compares squared distance with 1e-10: 0.81e-10 passes, 1.21e-10 does not.
    EXPECT_TRUE(Vec2(0.9e-5f, 0) == Vec2::zero());
    EXPECT_FALSE(Vec2(1.1e-5f, 0) == Vec2::zero());
    EXPECT_TRUE(Vec2(0.8e-5f, 0.8e-5f) != Vec2::zero());  // 1.28e-10 together
}

TEST(Vec2, ArithmeticLerpAndSteps) {
    static_assert((Vec2{1, 2} + Vec2{3, 4}) * 2.0f - Vec2{1, 1} == Vec2{7, 11});
    EXPECT_TRUE(Vec2::lerp({0, 0}, {10, -10}, 0.3f) == Vec2(3, -3));
    EXPECT_TRUE(Vec2::lerp({0, 0}, {10, -10}, 1.5f) == Vec2(10, -10));
    EXPECT_TRUE(Vec2::lerpUnclamped({0, 0}, {10, -10}, 1.5f) == Vec2(15, -15));
    EXPECT_FLOAT_EQ(Vec2::dot({1, 2}, {3, -4}), -5.0f);
    EXPECT_FLOAT_EQ(Vec2::distance({1, 1}, {4, 5}), 5.0f);
    EXPECT_TRUE(Vec2::moveTowards({0, 0}, {0, 10}, 4) == Vec2(0, 4));
    // A step longer than the remaining distance lands on the target.
    EXPECT_TRUE(Vec2::moveTowards({0, 0}, {0, 10}, 40) == Vec2(0, 10));
}
