/*
 * Checks Mat4 against independent routes to the same answer: quaternion arithmetic, products with
 * the inverse, and points whose images can be worked out by hand. Vectors are columns, so in a
 * product the right-hand matrix acts first. View space looks along +z, and clip depth runs from -1
 * at the near plane to 1 at the far plane. The random inputs come from the shared generator in
 * MathTestUtil.h.
 */
#include "engine/math/Mat4.h"

#include "engine/math/MathTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zelvar;
using zelvar::test::randomRotation;
using zelvar::test::randomVec;
using zelvar::test::uniform;
using zelvar::test::vecNear;

namespace {

// Scale stays between 0.2 and 3, away from zero, so the matrix can be inverted without a large
// loss of precision.
Mat4 randomTrs() { return Mat4::trs(randomVec(), randomRotation(), randomVec(0.2f, 3.0f)); }

}  // namespace

TEST(Mat4, LayoutIsColumnMajor) {
    const Mat4 t = Mat4::translate({1, 2, 3});
    // Row r of column c sits at flat index c * 4 + r, so the translation in column 3 fills 12, 13
    // and 14.
    EXPECT_EQ(t.data()[12], 1.0f);
    EXPECT_EQ(t.data()[13], 2.0f);
    EXPECT_EQ(t.data()[14], 3.0f);
    EXPECT_EQ(t.at(0, 3), 1.0f);
    EXPECT_TRUE(t.getColumn(3) == Vec4(1, 2, 3, 1));
    EXPECT_TRUE(t.getRow(1) == Vec4(0, 1, 0, 2));
    Mat4 m;
    // Row 2 is spread over flat indices 2, 6, 10 and 14.
    m.setRow(2, {5, 6, 7, 8});
    EXPECT_EQ(m.m[2], 5.0f);
    EXPECT_EQ(m.m[14], 8.0f);
    // Column 1 is the run from index 4 to 7, so this overwrites the 6 that setRow put at index 6.
    m.setColumn(1, {9, 10, 11, 12});
    EXPECT_EQ(m.m[4], 9.0f);
    EXPECT_TRUE(m.transpose().getRow(1) == Vec4(9, 10, 11, 12));
}

TEST(Mat4, InverseTimesMatrixIsIdentity) {
    for (int i = 0; i < 300; ++i) {
        const Mat4 a = randomTrs();
        // Both orders are tried, as the result has to work as a left and as a right inverse.
        ASSERT_TRUE(Mat4::approxEqual(a.inverse() * a, Mat4::identity(), 1e-4f)) << i;
        ASSERT_TRUE(Mat4::approxEqual(a * a.inverse(), Mat4::identity(), 1e-4f)) << i;
        // A general matrix with a full bottom row, kept well conditioned.
        Mat4 g;
        // k % 5 == 0 picks the diagonal, flat indices 0, 5, 10 and 15. Its entries are at least 3,
        // while the other three in a row add up to at most 3 in size, which keeps the matrix away
        // from singular.
        for (int k = 0; k < 16; ++k) g.m[k] = uniform(-1, 1) + ((k % 5 == 0) ? 4.0f : 0.0f);
        ASSERT_TRUE(Mat4::approxEqual(g.inverse() * g, Mat4::identity(), 1e-4f)) << i;
    }
    // A perspective matrix has a bottom row other than 0 0 0 1, so an inverse meant just for
    // affine matrices would fail here.
    const Mat4 p = Mat4::perspective(60, 1.6f, 0.3f, 1000);
    EXPECT_TRUE(Mat4::approxEqual(p.inverse() * p, Mat4::identity(), 1e-4f));
    // Singular: the zero matrix rather than infinities.
    const Mat4 flat = Mat4::scale({1, 0, 1});
    // A y scale of 0 makes the determinant 0. The tolerance of 0 asks for exact zeros.
    EXPECT_TRUE(Mat4::approxEqual(flat.inverse(), Mat4::zero(), 0.0f));
    EXPECT_NEAR(Mat4::scale({2, 3, 4}).determinant(), 24.0f, 1e-5f);
}

TEST(Mat4, TrsAgreesWithQuaternionRotation) {
    for (int i = 0; i < 300; ++i) {
        const Vec3 pos = randomVec(), scl = randomVec(0.2f, 3.0f), v = randomVec();
        const Quat q = randomRotation();
        const Mat4 m = Mat4::trs(pos, q, scl);
        // A point is scaled first, then rotated, then moved; swapping the first two would differ
        // whenever the scale is uneven.
        const Vec3 expected = pos + q * Vec3::scale(scl, v);
        ASSERT_TRUE(vecNear(m.multiplyPoint3x4(v), expected, 1e-4f)) << i;
        ASSERT_TRUE(vecNear(m.multiplyPoint(v), expected, 1e-4f)) << i;
        // Directions take the scale and rotation but not the translation, so pos is absent.
        ASSERT_TRUE(vecNear(m.multiplyVector(v), q * Vec3::scale(scl, v), 1e-4f)) << i;
        ASSERT_TRUE(Mat4::approxEqual(m, Mat4::translate(pos) * Mat4::rotate(q) * Mat4::scale(scl), 1e-5f)) << i;
        const Quat r = randomRotation();
        ASSERT_TRUE(Mat4::approxEqual(Mat4::rotate(q) * Mat4::rotate(r), Mat4::rotate(q * r), 1e-5f)) << i;
    }
    EXPECT_TRUE(vecNear(Mat4::rotate(Quat::euler(0, 90, 0)).multiplyVector(Vec3::forward()), Vec3::right(), 1e-6f));
}

TEST(Mat4, ProductComposesTransforms) {
    for (int i = 0; i < 100; ++i) {
        const Mat4 a = randomTrs(), b = randomTrs();
        const Vec3 p = randomVec();
        // b acts first. The tolerance is looser than elsewhere because two rounds of scaling and
        // moving give larger coordinates and so larger rounding errors.
        ASSERT_TRUE(vecNear((a * b).multiplyPoint(p), a.multiplyPoint(b.multiplyPoint(p)), 1e-3f)) << i;
    }
}

TEST(Mat4, PerspectiveMapsNearAndFarToTheClipRange) {
    struct Case {
        float fov, aspect, near, far;
    };
    const Case cases[] = {{60, 16.0f / 9, 0.1f, 100}, {90, 1, 1, 10}, {30, 0.5f, 0.3f, 5000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fov);
        const Mat4 p = Mat4::perspective(c.fov, c.aspect, c.near, c.far);
        // multiplyPoint has to divide by w for this to hold; the raw product is still in clip
        // space.
        EXPECT_NEAR(p.multiplyPoint({0, 0, c.near}).z, -1.0f, 1e-5f);
        EXPECT_NEAR(p.multiplyPoint({0, 0, c.far}).z, 1.0f, 1e-4f);
        // Depth grows with distance in front of the camera.
        const float zMid = p.multiplyPoint({0, 0, (c.near + c.far) * 0.5f}).z;
        EXPECT_GT(zMid, -1.0f);
        EXPECT_LT(zMid, 1.0f);
        // The edges of the field of view land on the edges of the screen; +x right, +y up.
        const float d = (c.near + c.far) * 0.5f;
        // The field of view is the full vertical angle, and the aspect ratio widens x. With 90
        // degrees, aspect 1 and planes at 1 and 10, d is 5.5 and h is 5.5, so the point (5.5, 5.5,
        // 5.5) lands on the corner (1, 1).
        const float h = std::tan(c.fov * 0.5f * MathUtil::kDeg2Rad) * d;
        EXPECT_TRUE(vecNear(p.multiplyPoint({h * c.aspect, h, d}), {1, 1, zMid}, 1e-4f));
        EXPECT_TRUE(vecNear(p.multiplyPoint({-h * c.aspect, -h, d}), {-1, -1, zMid}, 1e-4f));
        // In front has positive clip w, behind negative.
        EXPECT_GT((p * Vec4{0, 0, d, 1}).w, 0.0f);
        EXPECT_LT((p * Vec4{0, 0, -d, 1}).w, 0.0f);
    }
}

TEST(Mat4, OrthographicMapsTheBoxToTheCube) {
    // The centre of the box is ((-4 + 6) / 2, (-1 + 3) / 2, (0.5 + 20) / 2) = (1, 1, 10.25), which
    // the last check sends to the origin.
    const Mat4 o = Mat4::orthographic(-4, 6, -1, 3, 0.5f, 20);
    EXPECT_TRUE(vecNear(o.multiplyPoint({-4, -1, 0.5f}), {-1, -1, -1}, 1e-6f));
    EXPECT_TRUE(vecNear(o.multiplyPoint({6, 3, 20}), {1, 1, 1}, 1e-6f));
    EXPECT_TRUE(vecNear(o.multiplyPoint({1, 1, 10.25f}), {0, 0, 0}, 1e-6f));
}

TEST(Mat4, LookAtPutsTheTargetStraightAhead) {
    struct Case {
        Vec3 eye, target;
    };
    // The last two cases look straight down and straight up, where the view direction is parallel
    // to world up and gives no sideways direction by itself.
    const Case cases[] = {{{0, 0, -10}, {0, 0, 0}}, {{3, 4, 5}, {-1, 0, 2}}, {{0, 10, 0}, {0, 0, 0}}, {{1, 1, 1}, {1, 9, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.eye.x << " " << c.eye.y << " " << c.eye.z);
        const Mat4 view = Mat4::lookAt(c.eye, c.target);
        const float dist = Vec3::distance(c.eye, c.target);
        EXPECT_TRUE(vecNear(view.multiplyPoint(c.eye), Vec3::zero(), 1e-5f));
        // Distance is kept because a view matrix has no scale: in the first case the target lands
        // at (0, 0, 10).
        EXPECT_TRUE(vecNear(view.multiplyPoint(c.target), {0, 0, dist}, 1e-4f));
        // The view matrix undoes the placement of the camera, so it must equal the inverse of a
        // transform with unit scale that stands at the eye and faces the target.
        const Mat4 camera = Mat4::trs(c.eye, Quat::lookRotation(c.target - c.eye), Vec3::one());
        EXPECT_TRUE(Mat4::approxEqual(view, camera.inverse(), 1e-5f));
    }
    // With a level view, world right is view right and world up is view up.
    const Mat4 view = Mat4::lookAt({0, 0, -10}, {0, 0, 0});
    // The eye is at z = -10, so points in the plane z = 0 lie 10 units ahead.
    EXPECT_TRUE(vecNear(view.multiplyPoint({1, 0, 0}), {1, 0, 10}, 1e-5f));
    EXPECT_TRUE(vecNear(view.multiplyPoint({0, 1, 0}), {0, 1, 10}, 1e-5f));
    // Through the projection the target lands at the screen centre, inside the depth range.
    const Vec3 ndc = (Mat4::perspective(60, 1.5f, 0.1f, 100) * view).multiplyPoint({0, 0, 0});
    // Depth is replaced by 0 because just the screen centre is meant here; the range checks on z
    // follow.
    EXPECT_TRUE(vecNear({ndc.x, ndc.y, 0}, Vec3::zero(), 1e-6f));
    EXPECT_GT(ndc.z, -1.0f);
    EXPECT_LT(ndc.z, 1.0f);
}
