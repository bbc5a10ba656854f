/*
 * Checks Quat against hand-written matrices, against its own operations combined in other ways,
 * and at the awkward spots: gimbal lock, parallel look directions, opposite vectors and near-equal
 * rotations. Euler angles are in degrees and compose as y * x * z, so a vector is turned about z
 * first. Since q and -q are one rotation, results are mostly compared by what they do to vectors
 * and not by components. Quat's == is itself tolerant, so tighter checks go through sameRotation.
 */
#include "engine/math/Quat.h"

#include "engine/math/MathTestUtil.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace zelvar;
using zelvar::test::randomRotation;
using zelvar::test::randomUnit;
using zelvar::test::randomVec;
using zelvar::test::sameRotation;
using zelvar::test::uniform;
using zelvar::test::vecNear;

namespace {

// Reference rotation matrices written out by hand, to check the quaternion code against
// something that shares none of its arithmetic.
using M3 = std::array<std::array<double, 3>, 3>;

M3 mul(const M3& a, const M3& b) {
    // The braces zero the result, which the loops then add into.
    M3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
    return r;
}

// Treats v as a column and works in double, narrowing once at the end, so the reference adds
// little error of its own.
Vec3 apply(const M3& m, Vec3 v) {
    return {float(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z), float(m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z),
            float(m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z)};
}

double rad(double deg) { return deg * 3.14159265358979323846 / 180.0; }

// At 90 degrees c is 0 and s is 1, so up (0, 1, 0) goes to (0, 0, 1), which is forward, as the
// first test's table expects.
M3 rotX(double d) {
    double c = std::cos(rad(d)), s = std::sin(rad(d));
    return {{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
}
// The minus sign is in the bottom row here, unlike the other two: at 90 degrees forward (0, 0, 1)
// goes to (1, 0, 0), which is right.
M3 rotY(double d) {
    double c = std::cos(rad(d)), s = std::sin(rad(d));
    return {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
}
M3 rotZ(double d) {
    double c = std::cos(rad(d)), s = std::sin(rad(d));
    return {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
}

}  // namespace

TEST(QuatEuler, SingleAxisTurnsFollowTheLeftHandedConvention) {
    struct Case {
        Vec3 euler, in, out;
    };
    const Case cases[] = {
        {{0, 90, 0}, Vec3::forward(), Vec3::right()},  {{0, 90, 0}, Vec3::right(), Vec3::back()},
        {{90, 0, 0}, Vec3::up(), Vec3::forward()},     {{90, 0, 0}, Vec3::forward(), Vec3::down()},
        {{0, 0, 90}, Vec3::right(), Vec3::up()},       {{0, 0, 90}, Vec3::up(), Vec3::left()},
        {{0, -90, 0}, Vec3::forward(), Vec3::left()},  {{0, 180, 0}, Vec3::forward(), Vec3::back()},
        {{0, 0, 0}, Vec3{1, 2, 3}, Vec3{1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "euler " << c.euler.x << " " << c.euler.y << " " << c.euler.z);
        // With at most one non-zero angle, the order of the axes cannot affect these rows; order
        // has its own test below.
        EXPECT_TRUE(vecNear(Quat::euler(c.euler) * c.in, c.out, 1e-6f));
        // angleAxis about the basis axes means the same turns.
        Quat composed = Quat::angleAxis(c.euler.y, Vec3::up()) * Quat::angleAxis(c.euler.x, Vec3::right()) *
                        Quat::angleAxis(c.euler.z, Vec3::forward());
        EXPECT_TRUE(vecNear(composed * c.in, c.out, 1e-6f));
    }
}

TEST(QuatEuler, OrderIsYThenXThenZApplied) {
    // The single-axis rows catch a sign error in one axis, the mixed ones an error in order. The
    // pitch of 89 comes close to gimbal lock without reaching it.
    const Vec3 angles[] = {{30, 45, 60}, {90, 0, 0}, {0, 90, 0}, {0, 0, 90}, {-70, 200, 15}, {89, 33, -140}};
    const Vec3 vectors[] = {Vec3::right(), Vec3::up(), Vec3::forward(), {0.3f, -2.0f, 1.5f}};
    for (Vec3 a : angles) {
        SCOPED_TRACE(testing::Message() << a.x << " " << a.y << " " << a.z);
        const Quat q = Quat::euler(a.x, a.y, a.z);
        // The rightmost matrix acts first, so this turns about z, then x, then y.
        const M3 ref = mul(rotY(a.y), mul(rotX(a.x), rotZ(a.z)));
        const Quat steps = Quat::euler(0, a.y, 0) * Quat::euler(a.x, 0, 0) * Quat::euler(0, 0, a.z);
        for (Vec3 v : vectors) {
            EXPECT_TRUE(vecNear(q * v, apply(ref, v), 2e-6f));
            // Turning by z first, then x, then y, one axis at a time.
            Vec3 turned = Quat::euler(0, a.y, 0) * (Quat::euler(a.x, 0, 0) * (Quat::euler(0, 0, a.z) * v));
            EXPECT_TRUE(vecNear(q * v, turned, 2e-6f));
        }
        EXPECT_TRUE(sameRotation(q, steps));
    }
    // The order matters: the other order gives a different rotation for the mixed angle.
    const Quat wrongOrder = Quat::euler(0, 0, 60) * Quat::euler(30, 0, 0) * Quat::euler(0, 45, 0);
    EXPECT_FALSE(sameRotation(Quat::euler(30, 45, 60), wrongOrder, 1e-3f));
}

TEST(QuatEuler, AnglesReadBackInCanonicalForm) {
    struct Case {
        Vec3 in, out;
    };
    // Input pitches are within 90 degrees of level, so wrapping each angle into 0 to 360 gives the
    // answer: 725 becomes 5 and -370 becomes 350. A steeper pitch can be written in two ways;
    // (100, 0, 0) is the same rotation as (80, 180, 180).
    const Case cases[] = {
        {{30, 45, 60}, {30, 45, 60}},       {{-30, 200, -60}, {330, 200, 300}}, {{0, 0, 0}, {0, 0, 0}},
        {{0, -90, 0}, {0, 270, 0}},         {{0, 360, 0}, {0, 0, 0}},           {{10, 720 + 5, -370}, {10, 5, 350}},
        {{-89, 0, 0}, {271, 0, 0}},         {{0, 0, 180}, {0, 0, 180}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.x << " " << c.in.y << " " << c.in.z);
        Vec3 e = Quat::euler(c.in).eulerAngles();
        EXPECT_TRUE(vecNear(e, c.out, 2e-3f));
    }
}

TEST(QuatEuler, RoundTripOverRandomAngles) {
    for (int i = 0; i < 20000; ++i) {
        const Vec3 in{uniform(-720, 720), uniform(-720, 720), uniform(-720, 720)};
        const Quat q = Quat::euler(in);
        const Vec3 e = q.eulerAngles();
        for (int k = 0; k < 3; ++k) {
            // The range is half open, so 360 itself must never be returned, even after rounding.
            ASSERT_GE(e[k], 0.0f) << i;
            ASSERT_LT(e[k], 360.0f) << i;
        }
        const Quat back = Quat::euler(e);
        // The rotations are compared and not the angles, because an input pitch beyond 90 degrees
        // may come back as a different but equivalent triple.
        ASSERT_TRUE(back == q) << i << ": " << in.x << " " << in.y << " " << in.z;
        // == already accepts rotations 0.01 degrees apart, so this bounds the error more closely.
        ASSERT_TRUE(sameRotation(back, q, 2e-5f)) << i;
    }
    for (int i = 0; i < 20000; ++i) {
        // Starts from a quaternion that was not built from Euler angles, so euler and eulerAngles
        // cannot simply share a mistake that cancels out.
        const Quat q = randomRotation();
        ASSERT_TRUE(sameRotation(Quat::euler(q.eulerAngles()), q, 2e-5f)) << i;
    }
}

TEST(QuatEuler, GimbalLockPutsTheWholeTurnInY) {
    // 270 is the same pitch as -90. The last two values lie a rounding step or two off vertical,
    // to either side of the point where the special case applies.
    const float pitches[] = {90.0f, -90.0f, 270.0f, 89.99999f, 90.00001f};
    for (float x : pitches) {
        for (float y : {0.0f, 30.0f, -100.0f, 250.0f}) {
            for (float z : {0.0f, 45.0f, -170.0f}) {
                SCOPED_TRACE(testing::Message() << x << " " << y << " " << z);
                const Quat q = Quat::euler(x, y, z);
                const Vec3 e = q.eulerAngles();
                EXPECT_TRUE(sameRotation(Quat::euler(e), q, 2e-5f));
                // Just off vertical either branch may answer, so the pitch may be exact or merely
                // close.
                EXPECT_TRUE(e.x == 90.0f || e.x == 270.0f || std::fabs(e.x - 90.0f) < 1e-3f ||
                            std::fabs(e.x - 270.0f) < 1e-3f)
                    << e.x;
                for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(e[k]) && e[k] >= 0 && e[k] < 360);
            }
        }
    }
    // At a pitch of 90, turns about y and z share one axis, and only their difference counts: (90,
    // 30, 20) is the same rotation as (90, 10, 0). The zero for z has to be exact.
    EXPECT_EQ(Quat::euler(90, 30, 20).eulerAngles().z, 0.0f);
}

TEST(QuatLook, MapsForwardAndKeepsUpInThePlane) {
    // The directions have different lengths, since lookRotation has to normalise them. The last is
    // almost straight up, but none is exactly vertical, so the cross products below are not zero.
    const Vec3 dirs[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}, {1, 1, 1}, {-3, -2, 0.5f}, {0.1f, 5, 0}};
    for (Vec3 d : dirs) {
        SCOPED_TRACE(testing::Message() << d.x << " " << d.y << " " << d.z);
        const Quat q = Quat::lookRotation(d);
        const Vec3 f = d.normalized();
        EXPECT_TRUE(vecNear(q * Vec3::forward(), f, 1e-5f));
        const Vec3 up = q * Vec3::up();
        const Vec3 right = q * Vec3::right();
        // Right stays level, so up lies in the plane of forward and world up, on the upper side.
        EXPECT_NEAR(right.y, 0.0f, 1e-5f);
        // The cross product is the level axis at right angles to the heading; having no part along
        // it keeps up in the vertical plane.
        EXPECT_NEAR(Vec3::dot(up, Vec3::cross(f, Vec3::up()).normalized()), 0.0f, 1e-5f);
        EXPECT_GT(up.y, 0.0f);
        // Right is to the right of the heading: +x for a look along +z.
        EXPECT_GT(Vec3::dot(right, Vec3::cross(Vec3::up(), f)), 0.0f);
    }
}

TEST(QuatLook, CustomUpHint) {
    // The hint is already perpendicular to the look direction, so it should become the up axis
    // unchanged.
    const Quat q = Quat::lookRotation(Vec3::right(), Vec3::forward());
    EXPECT_TRUE(vecNear(q * Vec3::forward(), Vec3::right(), 1e-6f));
    EXPECT_TRUE(vecNear(q * Vec3::up(), Vec3::forward(), 1e-6f));
    // Lying on the side: turning about +z by 90 makes a look along +z with up toward -x.
    EXPECT_TRUE(sameRotation(Quat::lookRotation(Vec3::forward(), Vec3::left()), Quat::euler(0, 0, 90)));
}

TEST(QuatLook, StraightUpAndDownArePurePitch) {
    struct Case {
        Vec3 forward;
        float pitch;
    };
    // The look direction is parallel to the up hint, so no heading follows from it; the answer is
    // fixed as pitch alone. Positive pitch turns forward downwards, so up reads as 270 and down as
    // 90. The lengths 7 and 0.01 must make no difference.
    const Case cases[] = {{Vec3::up(), 270.0f}, {Vec3::down(), 90.0f}, {{0, 7, 0}, 270.0f}, {{0, -0.01f, 0}, 90.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.forward.y);
        const Quat q = Quat::lookRotation(c.forward, Vec3::up());
        EXPECT_TRUE(vecNear(q.eulerAngles(), {c.pitch, 0, 0}, 1e-4f));
        EXPECT_TRUE(vecNear(q * Vec3::forward(), c.forward.normalized(), 1e-6f));
        // With no yaw or roll, right stays where it was.
        EXPECT_TRUE(vecNear(q * Vec3::right(), Vec3::right(), 1e-6f));
    }
    // A forward parallel to an unusual hint falls back to world up rather than failing.
    const Quat side = Quat::lookRotation(Vec3::right(), Vec3::left());
    EXPECT_TRUE(vecNear(side * Vec3::forward(), Vec3::right(), 1e-6f));
    // The hint points exactly opposite to the look direction, and world up takes its place.
    EXPECT_TRUE(vecNear(side * Vec3::up(), Vec3::up(), 1e-6f));
}

TEST(QuatLook, ZeroForwardGivesIdentity) {
    EXPECT_TRUE(sameRotation(Quat::lookRotation(Vec3::zero()), Quat::identity()));
    // A length of 1e-7 counts as zero, whereas the 0.01 in the test above still counts as a
    // direction.
    EXPECT_TRUE(sameRotation(Quat::lookRotation({0, 0, 1e-7f}, Vec3::up()), Quat::identity()));
}

TEST(QuatAlgebra, InverseAndComposition) {
    for (int i = 0; i < 500; ++i) {
        const Quat a = randomRotation(), b = randomRotation();
        const Vec3 v = randomVec();
        // In a product the right-hand rotation acts first, and this ties that rule to the way
        // vectors are turned.
        ASSERT_TRUE(vecNear((a * b) * v, a * (b * v), 1e-4f));
        ASSERT_TRUE(vecNear(a.inverse() * (a * v), v, 1e-4f));
        ASSERT_TRUE(sameRotation(a * a.inverse(), Quat::identity()));
        // Undoing two turns means undoing the last one first, hence the swapped order.
        ASSERT_TRUE(sameRotation((a * b).inverse(), b.inverse() * a.inverse()));
    }
    // A non-unit quaternion still inverts: q * q^-1 is the exact identity quaternion.
    const Quat s{0.2f, -0.4f, 1.0f, 2.0f};
    // The squared length of s is 0.04 + 0.16 + 1 + 4 = 5.2, so the conjugate alone would give w =
    // 5.2; the inverse also has to divide by it.
    const Quat p = s * s.inverse();
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.y, 0.0f, 1e-6f);
    EXPECT_NEAR(p.z, 0.0f, 1e-6f);
    EXPECT_NEAR(p.w, 1.0f, 1e-6f);
}

TEST(QuatAlgebra, AngleAxisRoundTrip) {
    struct Case {
        float deg;
        Vec3 axis;
    };
    // Axes of any length go in and a unit axis comes out. 270 must come back as 270 about the same
    // axis, not as 90 about the opposite one. At a thousandth of a degree the vector part is tiny,
    // yet the axis still has to be recovered.
    const Case cases[] = {{90, Vec3::up()}, {30, {1, 1, 0}}, {179, {0.2f, -1, 3}}, {270, Vec3::right()}, {1e-3f, Vec3::forward()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deg);
        const Quat q = Quat::angleAxis(c.deg, c.axis);
        float deg = 0;
        Vec3 axis;
        q.toAngleAxis(deg, axis);
        EXPECT_NEAR(deg, c.deg, 1e-3f);
        EXPECT_TRUE(vecNear(axis, c.axis.normalized(), 1e-4f));
    }
    // Starts at -1 so that the zero below shows the call wrote to it.
    float deg = -1;
    Vec3 axis;
    Quat::identity().toAngleAxis(deg, axis);
    EXPECT_EQ(deg, 0.0f);
    // The identity turns about no particular axis, so just the length is checked; callers still
    // get a usable unit vector.
    EXPECT_NEAR(axis.magnitude(), 1.0f, 1e-6f);
    EXPECT_TRUE(sameRotation(Quat::angleAxis(45, Vec3::zero()), Quat::identity()));
}

TEST(QuatAlgebra, AngleBetweenRotations) {
    const Quat a = Quat::euler(10, 20, 30);
    EXPECT_NEAR(Quat::angle(a, a), 0.0f, 1e-5f);
    EXPECT_NEAR(Quat::angle(a, Quat{-a.x, -a.y, -a.z, -a.w}), 0.0f, 1e-3f);
    EXPECT_NEAR(Quat::angle(Quat::identity(), Quat::euler(0, 90, 0)), 90.0f, 1e-4f);
    // A turn of 270 degrees is 90 the other way, and the smaller angle is reported.
    EXPECT_NEAR(Quat::angle(Quat::identity(), Quat::euler(0, 270, 0)), 90.0f, 1e-4f);
    // The cosine of half this angle is about 1 - 4e-9, which a float rounds to 1, so an arccosine
    // of a float dot product would return 0 and fail.
    EXPECT_NEAR(Quat::angle(a, a * Quat::angleAxis(0.01f, Vec3::up())), 0.01f, 1e-4f);
    EXPECT_NEAR(Quat::angle(Quat::identity(), Quat::angleAxis(180, {1, 2, 3})), 180.0f, 1e-3f);
}

TEST(QuatAlgebra, EqualityTreatsNegationAsTheSameRotation) {
    const Quat a = Quat::euler(40, -20, 75);
    EXPECT_TRUE(a == Quat(-a.x, -a.y, -a.z, -a.w));
    // Equality has a tolerance between these two lines: 0.01 degrees apart still counts as equal,
    // 1 degree does not.
    EXPECT_TRUE(a == a * Quat::angleAxis(0.01f, Vec3::up()));
    EXPECT_FALSE(a == a * Quat::angleAxis(1.0f, Vec3::up()));
    EXPECT_TRUE(a != Quat::identity());
}

TEST(QuatInterp, SlerpEndpointsMidpointAndShortestWay) {
    for (int i = 0; i < 200; ++i) {
        const Quat a = randomRotation(), b = randomRotation();
        ASSERT_TRUE(sameRotation(Quat::slerp(a, b, 0), a));
        ASSERT_TRUE(sameRotation(Quat::slerp(a, b, 1), b));
        // Values of t outside 0 to 1 are clamped, so -2 gives the start and 3 on the next line
        // gives the end.
        ASSERT_TRUE(sameRotation(Quat::slerp(a, b, -2), a));
        ASSERT_TRUE(sameRotation(Quat::slerp(a, b, 3), b));
        const float total = Quat::angle(a, b);
        const Quat mid = Quat::slerp(a, b, 0.5f);
        // Slerp turns at a steady rate, so the angle covered is t times the whole angle.
        ASSERT_NEAR(Quat::angle(a, mid), total * 0.5f, 2e-2f);
        ASSERT_NEAR(Quat::angle(mid, b), total * 0.5f, 2e-2f);
        const Quat quarter = Quat::slerp(a, b, 0.25f);
        ASSERT_NEAR(Quat::angle(a, quarter), total * 0.25f, 2e-2f);
        // Nlerp hits the same endpoints and also stays on the short arc.
        ASSERT_TRUE(sameRotation(Quat::lerp(a, b, 1), b));
        // For normalised linear blending only an upper bound is checked, not a steady rate.
        ASSERT_LE(Quat::angle(a, Quat::lerp(a, b, 0.5f)), total * 0.5f + 2e-2f);
    }
    // b written as its negation still takes the short way: 90 degrees apart, halfway is 45.
    const Quat a = Quat::identity();
    const Quat b = Quat::euler(0, 90, 0);
    const Quat negB{-b.x, -b.y, -b.z, -b.w};
    // Without flipping the sign of one input, the blend would go the long way round, 270 degrees,
    // instead of stopping at 45.
    EXPECT_TRUE(sameRotation(Quat::slerp(a, negB, 0.5f), Quat::euler(0, 45, 0)));
    EXPECT_TRUE(sameRotation(Quat::lerp(a, negB, 0.5f), Quat::euler(0, 45, 0)));
    // Nearly equal rotations take the linear path without dividing by a tiny sine.
    const Quat c = Quat::angleAxis(1e-3f, Vec3::up());
    const Quat m = Quat::slerp(a, c, 0.5f);
    EXPECT_TRUE(std::isfinite(m.w));
    EXPECT_NEAR(Quat::angle(a, m), 5e-4f, 1e-4f);
}

TEST(QuatInterp, FromToRotation) {
    for (int i = 0; i < 500; ++i) {
        const Vec3 from = randomVec(), to = randomVec();
        const Quat q = Quat::fromToRotation(from, to);
        ASSERT_TRUE(vecNear(q * from.normalized(), to.normalized(), 1e-5f));
        // Landing on the target would still allow an extra twist about it; matching the angle
        // between the vectors shows that the turn is the shortest one.
        ASSERT_NEAR(Quat::angle(Quat::identity(), q), Vec3::angle(from, to), 2e-2f);
    }
    struct Case {
        Vec3 from, to;
    };
    // Opposite vectors have a zero cross product and no single shortest turn, so an axis must be
    // chosen. The check accepts any axis that carries from onto to.
    const Case edges[] = {{Vec3::forward(), Vec3::back()}, {Vec3::right(), Vec3::left()}, {Vec3::up(), Vec3::down()},
                          {{1, 2, 3}, {-1, -2, -3}},       {Vec3::up(), Vec3::up()}};
    for (const Case& c : edges) {
        const Quat q = Quat::fromToRotation(c.from, c.to);
        EXPECT_TRUE(vecNear(q * c.from.normalized(), c.to.normalized(), 1e-5f));
    }
    // A zero vector has no direction, and the result is the identity.
    EXPECT_TRUE(sameRotation(Quat::fromToRotation(Vec3::zero(), Vec3::up()), Quat::identity()));
}

TEST(QuatInterp, RotateTowardsStepsByAtMostTheLimit) {
    const Quat from = Quat::identity();
    const Quat to = Quat::euler(0, 100, 0);
    Quat q = from;
    int steps = 0;
    // The step count is a stop for the loop, in case rotateTowards made no progress.
    while (!(q == to) && steps < 100) {
        const Quat next = Quat::rotateTowards(q, to, 15.0f);
        ASSERT_LE(Quat::angle(q, next), 15.0f + 1e-3f);
        q = next;
        ++steps;
    }
    // Six full steps reach 90 degrees, and the seventh covers the last 10 and ends on the target.
    EXPECT_EQ(steps, 7);  // 100 degrees in steps of 15
    EXPECT_TRUE(sameRotation(Quat::rotateTowards(from, to, 30), Quat::euler(0, 30, 0)));
    // A limit larger than the gap must not overshoot.
    EXPECT_TRUE(sameRotation(Quat::rotateTowards(from, to, 500), to));
}
