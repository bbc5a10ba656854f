/*
 * Builds and combines 4x4 float matrices stored column by column, so element (row, col) is m[col *
 * 4 + row] and a translation sits in m[12] to m[14]. Vectors are columns on the right, so in a
 * product the right-hand matrix acts first. Most builders fill in only what differs from the
 * identity a new Mat4 starts as; the perspective matrix starts from zero instead. The view and
 * projection builders agree on a camera looking along +z, with depth running from -1 to 1.
 */
#include "engine/math/Mat4.h"

#include <cmath>

namespace zelvar {

Mat4 Mat4::zero() {
    Mat4 r;
    for (float& v : r.m) v = 0.0f;
    return r;
}

Mat4 Mat4::translate(Vec3 t) {
    Mat4 r;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

// Expects a unit quaternion; nothing here normalises it, and another length would distort the
// result. A quarter turn about z has z = w = 0.7071, which makes (0, 0) zero and (1, 0) one: x
// turns into y.
Mat4 Mat4::rotate(Quat q) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    Mat4 r;
    r.at(0, 0) = 1 - 2 * (y * y + z * z);
    r.at(0, 1) = 2 * (x * y - w * z);
    r.at(0, 2) = 2 * (x * z + w * y);
    r.at(1, 0) = 2 * (x * y + w * z);
    r.at(1, 1) = 1 - 2 * (x * x + z * z);
    r.at(1, 2) = 2 * (y * z - w * x);
    r.at(2, 0) = 2 * (x * z - w * y);
    r.at(2, 1) = 2 * (y * z + w * x);
    r.at(2, 2) = 1 - 2 * (x * x + y * y);
    return r;
}

Mat4 Mat4::scale(Vec3 s) {
    Mat4 r;
    r.m[0] = s.x;
    r.m[5] = s.y;
    r.m[10] = s.z;
    return r;
}

// Same as translate * rotate * scale without the two products. Scaling the columns of the rotation
// makes the scale act first, along the object's own axes.
Mat4 Mat4::trs(Vec3 pos, Quat rot, Vec3 scl) {
    Mat4 r = rotate(rot);
    for (int row = 0; row < 3; ++row) {
        r.at(row, 0) *= scl.x;
        r.at(row, 1) *= scl.y;
        r.at(row, 2) *= scl.z;
    }
    r.m[12] = pos.x;
    r.m[13] = pos.y;
    r.m[14] = pos.z;
    return r;
}

// Row 3 copies z into w, so the later division by w shrinks distant things. With near 1 and far 3
// the depth row is 2z - 3: z = 1 gives -1 / 1 = -1 and z = 3 gives 3 / 3 = 1. aspect must not be
// 0, nor near equal far.
Mat4 Mat4::perspective(float fovYDeg, float aspect, float near, float far) {
    const float f = 1.0f / std::tan(fovYDeg * MathUtil::kDeg2Rad * 0.5f);
    Mat4 r = zero();
    r.at(0, 0) = f / aspect;
    r.at(1, 1) = f;
    r.at(2, 2) = (far + near) / (far - near);
    r.at(2, 3) = -2.0f * far * near / (far - near);
    r.at(3, 2) = 1.0f;
    return r;
}

// Maps the box to -1..1 on each axis and leaves w at 1. With left 0 and right 800, x = 200 gives
// 200 * 2 / 800 - 1 = -0.5. Opposite sides must differ.
Mat4 Mat4::orthographic(float left, float right, float bottom, float top, float near, float far) {
    Mat4 r;
    r.at(0, 0) = 2.0f / (right - left);
    r.at(1, 1) = 2.0f / (top - bottom);
    r.at(2, 2) = 2.0f / (far - near);
    r.at(0, 3) = -(right + left) / (right - left);
    r.at(1, 3) = -(top + bottom) / (top - bottom);
    r.at(2, 3) = -(far + near) / (far - near);
    return r;
}

Mat4 Mat4::lookAt(Vec3 eye, Vec3 target, Vec3 up) {
    // The inverse of the camera's rigid transform: transposed rotation, rotated negated eye.
    const Mat4 rot = rotate(Quat::lookRotation(target - eye, up));
    Mat4 r = rot.transpose();
    // The eye is turned into view axes first, so that subtracting it there puts the eye at the
    // origin.
    const Vec3 t = r.multiplyVector(eye);
    r.m[12] = -t.x;
    r.m[13] = -t.y;
    r.m[14] = -t.z;
    return r;
}

void Mat4::setColumn(int col, Vec4 v) {
    m[col * 4] = v.x;
    m[col * 4 + 1] = v.y;
    m[col * 4 + 2] = v.z;
    m[col * 4 + 3] = v.w;
}

void Mat4::setRow(int row, Vec4 v) {
    m[row] = v.x;
    m[4 + row] = v.y;
    m[8 + row] = v.z;
    m[12 + row] = v.w;
}

Mat4 Mat4::operator*(const Mat4& b) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += at(row, k) * b.at(k, c);
            r.at(row, c) = s;
        }
    }
    return r;
}

Vec4 Mat4::operator*(Vec4 v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w,
            m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
            m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
            m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
}

// For projections: divides by the resulting w, which must not be 0.
Vec3 Mat4::multiplyPoint(Vec3 p) const {
    const Vec4 r = *this * Vec4{p.x, p.y, p.z, 1.0f};
    const float inv = 1.0f / r.w;
    return {r.x * inv, r.y * inv, r.z * inv};
}

// Skips the bottom row and the division, so it matches multiplyPoint only when that row is (0, 0,
// 0, 1).
Vec3 Mat4::multiplyPoint3x4(Vec3 p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
            m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// For directions: translation has no effect.
Vec3 Mat4::multiplyVector(Vec3 v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z,
            m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

Mat4 Mat4::transpose() const {
    Mat4 r;
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 4; ++c) r.at(c, row) = at(row, c);
    return r;
}

namespace {

// The 2x2 minors of the top two and bottom two rows, shared by the determinant and the inverse.
struct Minors {
    // s belongs to rows 0 and 1, c to rows 2 and 3. In both, 0 to 5 stand for the column pairs 01,
    // 02, 03, 12, 13, 23.
    double s0, s1, s2, s3, s4, s5;
    double c0, c1, c2, c3, c4, c5;
};

Minors minors(const Mat4& a) {
    // Worked in double, since the differences of products would lose many digits in float.
    auto e = [&](int r, int c) { return double(a.at(r, c)); };
    Minors n{};
    n.s0 = e(0, 0) * e(1, 1) - e(1, 0) * e(0, 1);
    n.s1 = e(0, 0) * e(1, 2) - e(1, 0) * e(0, 2);
    n.s2 = e(0, 0) * e(1, 3) - e(1, 0) * e(0, 3);
    n.s3 = e(0, 1) * e(1, 2) - e(1, 1) * e(0, 2);
    n.s4 = e(0, 1) * e(1, 3) - e(1, 1) * e(0, 3);
    n.s5 = e(0, 2) * e(1, 3) - e(1, 2) * e(0, 3);
    n.c5 = e(2, 2) * e(3, 3) - e(3, 2) * e(2, 3);
    n.c4 = e(2, 1) * e(3, 3) - e(3, 1) * e(2, 3);
    n.c3 = e(2, 1) * e(3, 2) - e(3, 1) * e(2, 2);
    n.c2 = e(2, 0) * e(3, 3) - e(3, 0) * e(2, 3);
    n.c1 = e(2, 0) * e(3, 2) - e(3, 0) * e(2, 2);
    n.c0 = e(2, 0) * e(3, 1) - e(3, 0) * e(2, 1);
    return n;
}

// Each s meets the c of the two columns it leaves out. For a diagonal of 2, 3, 4, 5 only s0 * c5 =
// 6 * 20 = 120 remains.
double det(const Minors& n) {
    return n.s0 * n.c5 - n.s1 * n.c4 + n.s2 * n.c3 + n.s3 * n.c2 - n.s4 * n.c1 + n.s5 * n.c0;
}

}  // namespace

float Mat4::determinant() const { return static_cast<float>(det(minors(*this))); }

Mat4 Mat4::inverse() const {
    const Minors n = minors(*this);
    const double d = det(n);
    // A matrix without an inverse, or with infinite or NaN elements, gives all zeros. The test is
    // exact, so a nearly singular one still goes through.
    if (d == 0.0 || !std::isfinite(d)) return zero();
    const double k = 1.0 / d;
    auto e = [&](int r, int c) { return double(at(r, c)); };
    Mat4 b;
    // Each entry is a signed cofactor, already transposed, over the determinant. For the diagonal
    // 2, 3, 4, 5, entry (0, 0) is 3 * 20 / 120 = 0.5.
    auto set = [&](int r, int c, double v) { b.at(r, c) = static_cast<float>(v * k); };
    set(0, 0, e(1, 1) * n.c5 - e(1, 2) * n.c4 + e(1, 3) * n.c3);
    set(0, 1, -e(0, 1) * n.c5 + e(0, 2) * n.c4 - e(0, 3) * n.c3);
    set(0, 2, e(3, 1) * n.s5 - e(3, 2) * n.s4 + e(3, 3) * n.s3);
    set(0, 3, -e(2, 1) * n.s5 + e(2, 2) * n.s4 - e(2, 3) * n.s3);
    set(1, 0, -e(1, 0) * n.c5 + e(1, 2) * n.c2 - e(1, 3) * n.c1);
    set(1, 1, e(0, 0) * n.c5 - e(0, 2) * n.c2 + e(0, 3) * n.c1);
    set(1, 2, -e(3, 0) * n.s5 + e(3, 2) * n.s2 - e(3, 3) * n.s1);
    set(1, 3, e(2, 0) * n.s5 - e(2, 2) * n.s2 + e(2, 3) * n.s1);
    set(2, 0, e(1, 0) * n.c4 - e(1, 1) * n.c2 + e(1, 3) * n.c0);
    set(2, 1, -e(0, 0) * n.c4 + e(0, 1) * n.c2 - e(0, 3) * n.c0);
    set(2, 2, e(3, 0) * n.s4 - e(3, 1) * n.s2 + e(3, 3) * n.s0);
    set(2, 3, -e(2, 0) * n.s4 + e(2, 1) * n.s2 - e(2, 3) * n.s0);
    set(3, 0, -e(1, 0) * n.c3 + e(1, 1) * n.c1 - e(1, 2) * n.c0);
    set(3, 1, e(0, 0) * n.c3 - e(0, 1) * n.c1 + e(0, 2) * n.c0);
    set(3, 2, -e(3, 0) * n.s3 + e(3, 1) * n.s1 - e(3, 2) * n.s0);
    set(3, 3, e(2, 0) * n.s3 - e(2, 1) * n.s1 + e(2, 2) * n.s0);
    return b;
}

// The negated test makes a NaN difference count as unequal.
bool Mat4::approxEqual(const Mat4& a, const Mat4& b, float tolerance) {
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a.m[i] - b.m[i]) <= tolerance)) return false;
    return true;
}

// The inverse transpose of the upper 3x3, which keeps normals perpendicular to their surface under
// uneven scale. It is the cofactors over the determinant, with no transpose needed: scale (2, 1,
// 1) gives the diagonal 0.5, 1, 1.
void Mat4::normalMatrix(float out[9], bool columnMajor) const {
    const float a00 = at(0, 0), a01 = at(0, 1), a02 = at(0, 2);
    const float a10 = at(1, 0), a11 = at(1, 1), a12 = at(1, 2);
    const float a20 = at(2, 0), a21 = at(2, 1), a22 = at(2, 2);
    const float c[3][3] = {{a11 * a22 - a12 * a21, -(a10 * a22 - a12 * a20), a10 * a21 - a11 * a20},
                           {-(a01 * a22 - a02 * a21), a00 * a22 - a02 * a20, -(a00 * a21 - a01 * a20)},
                           {a01 * a12 - a02 * a11, -(a00 * a12 - a02 * a10), a00 * a11 - a01 * a10}};
    const float det = a00 * c[0][0] + a01 * c[0][1] + a02 * c[0][2];
    // For a flattened matrix the bare cofactors are returned rather than dividing by almost
    // nothing.
    const float inv = std::fabs(det) > 1e-30f ? 1.0f / det : 1.0f;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) out[columnMajor ? col * 3 + row : row * 3 + col] = c[row][col] * inv;
}

}  // namespace zelvar
