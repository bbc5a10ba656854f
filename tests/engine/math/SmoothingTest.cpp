/*
 * Runs the smoothing step through sequences of calls and compares the path with an exact spring,
 * hand-computed values or a second run. The velocity argument is both input and output, so each
 * loop keeps one variable alive and passes it back in with the new position. Direction-dependent
 * checks multiply by a sign, which lets one assertion cover rising and falling motion. The later
 * tests cover angles, degenerate inputs, the speed limit and the vector overloads.
 */
#include "engine/math/Smoothing.h"

#include "engine/math/MathUtil.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zelvar;

namespace {

// The exact critically damped spring with angular frequency 2 / smoothTime, which the step
// approximates with a cubic stand-in for exp.
double exactPosition(double start, double target, double v0, double smoothTime, double t) {
    // Computed in double so that rounding in the reference adds next to nothing to the measured
    // error. At t = 0 the formula gives back start, and its slope there is v0.
    const double omega = 2.0 / smoothTime;
    const double c = start - target;
    return target + (c + (v0 + omega * c) * t) * std::exp(-omega * t);
}

}  // namespace

TEST(Smoothing, FollowsTheCriticallyDampedSpring) {
    struct Case {
        float start, target, v0, smoothTime, dt;
        int steps;
    };
    const Case cases[] = {
        {0, 10, 0, 0.3f, 1.0f / 60, 180},  {5, -3, 0, 0.1f, 0.02f, 60},   {0, 10, -5, 0.5f, 1.0f / 30, 120},
        {100, 0, 20, 1.0f, 0.02f, 400},    {1, 1.5f, 0, 0.05f, 0.005f, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " -> " << c.target << " v0 " << c.v0 << " T " << c.smoothTime);
        float x = c.start, v = c.v0;
        // The allowed error grows with the size of the motion, including the distance the initial
        // velocity can add. For 0 -> 10 with v0 = -5 and T = 0.5 the scale is 10 + 5 * 0.5 = 12.5,
        // so each step may be off by 0.025.
        const double scale = std::fabs(c.start - c.target) + std::fabs(c.v0) * c.smoothTime;
        for (int i = 1; i <= c.steps; ++i) {
            x = Smoothing::smoothDamp(x, c.target, v, c.smoothTime, c.dt);
            // Time is i * dt rather than a running sum, so the reference does not drift over
            // hundreds of steps.
            ASSERT_NEAR(x, exactPosition(c.start, c.target, c.v0, c.smoothTime, i * double(c.dt)), 2e-3 * scale)
                << "step " << i;
        }
    }
}

TEST(Smoothing, LongStepUsesTheCubicDecay) {
    // omega = 2, x = 2: decay = 1 / (1 + 2 + 0.48 * 4 + 0.235 * 8) = 1 / 6.8; temp = -2;
    // velocity = 4 / 6.8; output = 1 - 3 / 6.8. The exact spring would give 1 - 3 / e^2 = 0.594.
    float v = 0;
    const float out = Smoothing::smoothDamp(0, 1, v, 1.0f, 1.0f);
    // The expected value is about 0.559, far enough from the exact 0.594 that a step using a true
    // exponential would fail.
    EXPECT_NEAR(out, 1.0f - 3.0f / 6.8f, 1e-6f);
    EXPECT_NEAR(v, 4.0f / 6.8f, 1e-6f);
}

TEST(Smoothing, ConvergesWithoutPassingTheTarget) {
    struct Case {
        float start, target, smoothTime, dt;
    };
    const Case cases[] = {{0, 10, 0.3f, 1.0f / 60}, {10, 0, 0.3f, 1.0f / 60}, {-4, 4, 0.1f, 0.1f},
                          {1, 1.3f, 0.1f, 0.02f},   {0, -1e4f, 2.0f, 0.05f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " -> " << c.target);
        // With dir = -1 for a falling case such as 10 -> 0, a step down gives a positive product,
        // so the two assertions below read the same for both directions.
        const float dir = c.target > c.start ? 1.0f : -1.0f;
        float x = c.start, v = 0;
        for (int i = 0; i < 2000; ++i) {
            const float next = Smoothing::smoothDamp(x, c.target, v, c.smoothTime, c.dt);
            ASSERT_GE((next - x) * dir, 0.0f) << "moved away at step " << i;
            ASSERT_LE((next - c.target) * dir, 0.0f) << "passed the target at step " << i;
            x = next;
        }
        // The tolerance scales with the target because floats near 1e4 are about 0.001 apart. It
        // is about 0.0011 for a target of 10 and about 1 for -1e4.
        EXPECT_NEAR(x, c.target, 1e-4f * (1.0f + std::fabs(c.target)));
    }
}

TEST(Smoothing, LargeStepStopsOnTheTarget) {
    struct Case {
        float current, target, velocity, smoothTime, dt;
        bool stops;  // whether this step would carry past the target
    };
    // For the first case omega = 20 and x = 20, so decay = 1 / (1 + 20 + 192 + 1880) = 1 / 2093
    // and temp = 50 - 20 = 30. The raw output is 1 + (-1 + 30) / 2093 = 1.014, past the target.
    // From rest, temp = -20 and the output is 1 - 21 / 2093 = 0.990, so nothing is cut off.
    const Case cases[] = {
        {0, 1, 50, 0.1f, 1.0f, true},     {1, 0, -50, 0.1f, 1.0f, true},   {0, 1, 0, 0.1f, 1.0f, false},
        {0, 1, 200, 0.1f, 0.05f, true},   {-2, -1, 30, 0.5f, 5.0f, true},  {3, 3, 0, 0.2f, 2.0f, true},
        {0, 1, -50, 0.1f, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " -> " << c.target << " v " << c.velocity << " dt " << c.dt);
        float v = c.velocity;
        const float out = Smoothing::smoothDamp(c.current, c.target, v, c.smoothTime, c.dt);
        // Uses >= so the case that starts on its target still gets a direction.
        const float dir = c.target >= c.current ? 1.0f : -1.0f;
        EXPECT_LE((out - c.target) * dir, 0.0f);
        if (c.stops) {
            // Exact equality, since stopping must assign the target itself and clear the velocity;
            // leftover speed would carry the next step past it.
            EXPECT_EQ(out, c.target);
            EXPECT_EQ(v, 0.0f);
        } else {
            EXPECT_NE(out, c.target);
            EXPECT_TRUE(std::isfinite(v));
        }
    }
}

TEST(Smoothing, AngleFormGoesTheShortWayRound) {
    struct Case {
        float from, to, end;
    };
    // The result is left unwrapped, so end may lie outside 0 to 360. From 10 to 350 the difference
    // of 340 is taken as -20, which ends at -10; from 350 to 10 it is +20, which ends at 370.
    const Case cases[] = {{10, 350, -10}, {350, 10, 370}, {0, 270, -90}, {90, 100, 100}, {-170, 170, -190}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        const float dir = c.end > c.from ? 1.0f : -1.0f;
        float a = c.from, v = 0;
        // 600 steps of 1/60 s make 10 s, or fifty smoothing times, which leaves ample time to
        // settle.
        for (int i = 0; i < 600; ++i) {
            const float next = Smoothing::smoothDampAngle(a, c.to, v, 0.2f, 1.0f / 60);
            ASSERT_GE((next - a) * dir, 0.0f) << "went the long way at step " << i;
            a = next;
        }
        EXPECT_NEAR(a, c.end, 1e-3f);
        // Wrapping shows that the unwrapped end is the requested heading: -190 and 170 both become
        // 170.
        EXPECT_NEAR(MathUtil::wrap360(a), MathUtil::wrap360(c.to), 1e-3f);
    }
    // From 10 toward 350 it passes through 0 on the way down.
    float a = 10, v = 0;
    bool crossedZero = false;
    for (int i = 0; i < 120; ++i) {
        a = Smoothing::smoothDampAngle(a, 350, v, 0.2f, 1.0f / 60);
        crossedZero = crossedZero || a < 0.0f;
        ASSERT_LE(a, 10.0f);
    }
    EXPECT_TRUE(crossedZero);
}

TEST(Smoothing, VelocityIsCarriedBetweenSteps) {
    // Ten short steps land where one long step does, only because the velocity carries over.
    float fine = 0, vFine = 0;
    for (int i = 0; i < 10; ++i) fine = Smoothing::smoothDamp(fine, 10, vFine, 0.5f, 0.01f);
    float coarse = 0, vCoarse = 0;
    coarse = Smoothing::smoothDamp(coarse, 10, vCoarse, 0.5f, 0.1f);
    EXPECT_NEAR(fine, coarse, 0.01f);
    EXPECT_NEAR(vFine, vCoarse, 0.1f);
    EXPECT_GT(vFine, 0.0f);

    float reset = 0;
    for (int i = 0; i < 10; ++i) {
        // A new zero velocity makes each step start from rest. With omega = 4 and dt = 0.01 such a
        // step covers only about 0.008 of the 10 units, so ten of them reach about 0.08, while the
        // carried velocity reaches about 0.6.
        float fresh = 0;
        reset = Smoothing::smoothDamp(reset, 10, fresh, 0.5f, 0.01f);
    }
    EXPECT_LT(reset, fine * 0.5f);

    // The same position with a different velocity gives a different step.
    float v1 = 0, v2 = 20;
    EXPECT_LT(Smoothing::smoothDamp(0, 10, v1, 0.5f, 0.02f), Smoothing::smoothDamp(0, 10, v2, 0.5f, 0.02f));
}

TEST(Smoothing, EdgeInputsStayFinite) {
    for (float smoothTime : {0.0f, -1.0f, 1e-9f}) {
        float v = 0, vRef = 0;
        const float out = Smoothing::smoothDamp(0, 5, v, smoothTime, 0.02f);
        // Smoothing times at or below 0.0001 act as 0.0001, which keeps 2 / smoothTime from
        // dividing by zero or turning negative. The match is exact because both calls then work on
        // the same numbers.
        EXPECT_EQ(out, Smoothing::smoothDamp(0, 5, vRef, 0.0001f, 0.02f));
        EXPECT_TRUE(std::isfinite(out));
        EXPECT_TRUE(std::isfinite(v));
    }
    // A step of zero time, as in a paused frame, must leave both position and velocity as they
    // were.
    float v = 3;
    EXPECT_EQ(Smoothing::smoothDamp(2, 7, v, 0.3f, 0.0f), 2.0f);
    EXPECT_EQ(v, 3.0f);
    // Already on the target with dt = 0 is the delicate case: a velocity worked out as remaining
    // distance over dt would be 0 / 0.
    float still = 0;
    EXPECT_EQ(Smoothing::smoothDamp(4, 4, still, 0.3f, 0.0f), 4.0f);
    EXPECT_EQ(still, 0.0f);
}

TEST(Smoothing, MaxSpeedLimitsTheRate) {
    const float dt = 0.02f;
    float x = 0, v = 0, fastest = 0;
    // 500 steps cover 10 s, so at 5 units per second x gets no further than about 50 of the 100.
    // The target stays distant and the limit stays in force for the whole run.
    for (int i = 0; i < 500; ++i) {
        const float next = Smoothing::smoothDamp(x, 100, v, 1.0f, dt, 5.0f);
        fastest = std::fmax(fastest, (next - x) / dt);
        x = next;
    }
    EXPECT_LE(fastest, 5.0f * 1.01f);
    // The lower bound shows that the motion gets close to its limit instead of merely staying
    // slow.
    EXPECT_GT(fastest, 4.0f);

    float y = 0, w = 0, unlimited = 0;
    // Without a limit the spring peaks at 100 * 2 / e, about 74 units per second, after 0.5 s,
    // which falls inside this 1 s run.
    for (int i = 0; i < 50; ++i) {
        const float next = Smoothing::smoothDamp(y, 100, w, 1.0f, dt);
        unlimited = std::fmax(unlimited, (next - y) / dt);
        y = next;
    }
    EXPECT_GT(unlimited, 20.0f);
}

TEST(Smoothing, VectorsStepEachAxisWithOneTime) {
    Vec3 p{0, 5, -2}, vel{1, 0, -3};
    const Vec3 target{10, 5, 4};
    float px = p.x, py = p.y, pz = p.z, vx = vel.x, vy = vel.y, vz = vel.z;
    for (int i = 0; i < 30; ++i) {
        p = Smoothing::smoothDamp(p, target, vel, 0.25f, 1.0f / 60);
        px = Smoothing::smoothDamp(px, target.x, vx, 0.25f, 1.0f / 60);
        py = Smoothing::smoothDamp(py, target.y, vy, 0.25f, 1.0f / 60);
        pz = Smoothing::smoothDamp(pz, target.z, vz, 0.25f, 1.0f / 60);
        // Exact equality requires the vector form to treat each axis as its own scalar spring. A
        // stop or limit based on the vector's length would couple the axes and break it. The y
        // axis starts at rest on its target, so it also shows that the other axes do not disturb
        // it.
        ASSERT_EQ(p.x, px);
        ASSERT_EQ(p.y, py);
        ASSERT_EQ(p.z, pz);
        ASSERT_EQ(vel.x, vx);
        ASSERT_EQ(vel.z, vz);
    }
    Vec2 q{1, -1}, qv{};
    float qx = 1, qvx = 0;
    for (int i = 0; i < 10; ++i) {
        q = Smoothing::smoothDamp(q, Vec2{3, 3}, qv, 0.1f, 0.02f);
        qx = Smoothing::smoothDamp(qx, 3.0f, qvx, 0.1f, 0.02f);
        ASSERT_EQ(q.x, qx);
    }
    EXPECT_GT(q.y, -1.0f);
}
