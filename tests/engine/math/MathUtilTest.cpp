/*
 * Pins the scalar helpers of MathUtil with tables of inputs and expected results. Most rows sit at
 * an edge: ties, signed zero, values too big for an integer, angles at the wrap point, and empty
 * ranges.
 */
#include "engine/math/MathUtil.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

using namespace zelvar;

TEST(MathUtil, RoundsHalvesToEven) {
    struct Case {
        float in, out;
    };
    // Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. 0.49999997f is the largest
    // float below a half; adding 0.5 and taking the floor would wrongly give 1. From 4194304 up to
    // 8388608 floats are 0.5 apart, the last range in which ties exist.
    const Case cases[] = {
        {0.5f, 0},   {1.5f, 2},   {2.5f, 2},         {3.5f, 4},         {-0.5f, -0.0f},      {-1.5f, -2},
        {-2.5f, -2}, {2.4999f, 2}, {2.5001f, 3},     {-2.5001f, -3},    {0.49999997f, 0},    {7, 7},
        {-7.2f, -7}, {4194304.5f, 4194304}, {4194305.5f, 4194306}, {1e10f, 1e10f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        const float r = MathUtil::roundHalfEven(c.in);
        EXPECT_EQ(r, c.out);
        // -0.0f equals 0.0f under ==, so the sign is compared separately; -0.5 has to give
        // negative zero.
        EXPECT_EQ(std::signbit(r), std::signbit(c.out));
        // Keeps the cast of the expected value inside the int range, as converting 1e10f would be
        // undefined.
        if (std::fabs(c.in) < 2e9f) {
            EXPECT_EQ(MathUtil::roundToInt(c.in), static_cast<int>(c.out));
        }
    }
}

// Figures shown to the player come from floats that may be huge or not numbers at all; the
// conversion is held to the integer's range instead of being undefined.
TEST(MathUtil, RoundingToAnIntegerSaturates) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float in;
        int out;
    } ints[] = {{1e10f, INT32_MAX}, {-1e10f, INT32_MIN}, {3.4e38f, INT32_MAX}, {inf, INT32_MAX},
                {-inf, INT32_MIN},  {std::nanf(""), 0},  {2147483520.0f, 2147483520}};
    for (const auto& c : ints) EXPECT_EQ(MathUtil::roundToInt(c.in), c.out) << c.in;
    // The long version stops at 2^53, up to which a double can hold every whole number.
    EXPECT_EQ(MathUtil::roundToLong(3.4e38), 9007199254740992LL);
    EXPECT_EQ(MathUtil::roundToLong(-inf), -9007199254740992LL);
    EXPECT_EQ(MathUtil::roundToLong(std::nan("")), 0);
    // A tie as well: -12345678 is the even neighbour.
    EXPECT_EQ(MathUtil::roundToLong(-12345678.5), -12345678);
}

TEST(MathUtil, DeltaAngleTakesTheShortWay) {
    struct Case {
        float a, b, d;
    };
    // The result is b - a brought into the range above -180 up to 180. From 10 to 350 is 340 - 360
    // = -20, and from 179 to -179 is -358 + 360 = 2. Half a turn from 0 to 180 comes out positive.
    const Case cases[] = {
        {10, 350, -20}, {350, 10, 20}, {0, 90, 90}, {0, 270, -90}, {0, 180, 180}, {720, 10, 10},
        {-10, 10, 20},  {45, 45, 0},   {1080, -1080, 0}, {179, -179, 2},
    };
    for (const Case& c : cases) EXPECT_NEAR(MathUtil::deltaAngle(c.a, c.b), c.d, 1e-4f) << c.a << " -> " << c.b;
}

TEST(MathUtil, WrapAndRepeat) {
    struct Case {
        float in, out;
    };
    // -1e-8f is the awkward row: adding 360 to it rounds to exactly 360.0f, which lies outside the
    // range, so 0 is expected. -725 needs three turns added: -725 + 1080 = 355.
    const Case cases[] = {
        {0, 0}, {360, 0}, {720.5f, 0.5f}, {-90, 270}, {-360, 0}, {-1e-8f, 0}, {-0.0f, 0}, {359.5f, 359.5f}, {-725, 355},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        const float w = MathUtil::wrap360(c.in);
        EXPECT_NEAR(w, c.out, 1e-4f);
        EXPECT_GE(w, 0.0f);
        EXPECT_LT(w, 360.0f);
        EXPECT_FALSE(std::signbit(w));
    }
    EXPECT_NEAR(MathUtil::repeat(7.5f, 3), 1.5f, 1e-6f);
    // A plain fmod would give -1 here; repeat has to stay at or above 0.
    EXPECT_NEAR(MathUtil::repeat(-1, 3), 2.0f, 1e-6f);
}

TEST(MathUtil, ClampLerpAndSteps) {
    EXPECT_EQ(MathUtil::clamp(5.0f, 0.0f, 2.0f), 2.0f);
    EXPECT_EQ(MathUtil::clamp(-5, 0, 2), 0);
    EXPECT_EQ(MathUtil::clamp01(0.25f), 0.25f);
    // t is held to 1, giving the end value 4; the unclamped form goes on to 2 + 2 * 1.5 = 5.
    EXPECT_EQ(MathUtil::lerp(2, 4, 1.5f), 4.0f);
    EXPECT_EQ(MathUtil::lerpUnclamped(2, 4, 1.5f), 5.0f);
    EXPECT_EQ(MathUtil::inverseLerp(2, 4, 3), 0.5f);
    // A falling range works too: (3.5 - 4) / (2 - 4) = 0.25.
    EXPECT_EQ(MathUtil::inverseLerp(4, 2, 3.5f), 0.25f);
    // An empty range gives 0 instead of dividing by zero.
    EXPECT_EQ(MathUtil::inverseLerp(2, 2, 3), 0.0f);
    EXPECT_EQ(MathUtil::moveTowards(0, 10, 3), 3.0f);
    EXPECT_EQ(MathUtil::moveTowards(0, -10, 3), -3.0f);
    // The gap of 1 is smaller than the step of 3, so the result stops at the target.
    EXPECT_EQ(MathUtil::moveTowards(9, 10, 3), 10.0f);
    EXPECT_EQ(MathUtil::sign(-0.1f), -1.0f);
    EXPECT_EQ(MathUtil::sign(0.0f), 1.0f);
    EXPECT_TRUE(MathUtil::approximately(1.0f, 1.0f + 1e-7f));
    // The tolerance grows with the values: 0.5 passes at a million, while 0.001 fails at 1.
    EXPECT_TRUE(MathUtil::approximately(1e6f, 1e6f + 0.5f));
    EXPECT_FALSE(MathUtil::approximately(1.0f, 1.001f));
    EXPECT_TRUE(MathUtil::approximately(0.0f, 1e-7f));
    EXPECT_NEAR(MathUtil::kDeg2Rad * 180.0f, MathUtil::kPi, 1e-6f);
    EXPECT_NEAR(MathUtil::kRad2Deg * MathUtil::kPi, 180.0f, 1e-4f);
}
