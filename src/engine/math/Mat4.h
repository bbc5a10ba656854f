#pragma once

#include "engine/math/Quat.h"
#include "engine/math/Vec3.h"
#include "engine/math/Vec4.h"

namespace zelvar {

/// A 4x4 matrix, column-major: m[col * 4 + row], as OpenGL takes it.
/// Matrices act on column vectors: (a * b) * p == a * (b * p).
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 identity() { return {}; }
    static Mat4 zero();
    static Mat4 translate(Vec3 t);
    static Mat4 rotate(Quat q);
    static Mat4 scale(Vec3 s);
    /// Translation * rotation * scale: scales first, then rotates, then moves.
    static Mat4 trs(Vec3 pos, Quat rot, Vec3 scl);

    /// View space is left-handed, the camera looking down +z; the result is OpenGL clip space
    /// with NDC z from -1 at near to +1 at far. fovYDeg [deg] is the full vertical field of view.
    static Mat4 perspective(float fovYDeg, float aspect, float near, float far);
    static Mat4 orthographic(float left, float right, float bottom, float top, float near, float far);
    /// World-to-view matrix of a camera at eye looking at target, in the same convention.
    static Mat4 lookAt(Vec3 eye, Vec3 target, Vec3 up = Vec3::up());

    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }
    float* data() { return m; }
    const float* data() const { return m; }
    Vec4 getColumn(int col) const { return {m[col * 4], m[col * 4 + 1], m[col * 4 + 2], m[col * 4 + 3]}; }
    Vec4 getRow(int row) const { return {m[row], m[4 + row], m[8 + row], m[12 + row]}; }
    void setColumn(int col, Vec4 v);
    void setRow(int row, Vec4 v);

    Mat4 operator*(const Mat4& b) const;
    Vec4 operator*(Vec4 v) const;
    /// Transforms a point with the perspective divide.
    Vec3 multiplyPoint(Vec3 p) const;
    /// Transforms a point by the affine part only (no divide); faster for plain transforms.
    Vec3 multiplyPoint3x4(Vec3 p) const;
    /// Transforms a direction: no translation.
    Vec3 multiplyVector(Vec3 v) const;

    /// General inverse; the zero matrix when singular.
    Mat4 inverse() const;
    Mat4 transpose() const;
    float determinant() const;
    /// The inverse transpose of the upper 3x3, which carries normals, into `out`: row-major
    /// (out[row * 3 + col]) or column-major. A singular part is left unscaled.
    void normalMatrix(float out[9], bool columnMajor) const;

    /// Element-wise within tolerance [absolute].
    static bool approxEqual(const Mat4& a, const Mat4& b, float tolerance = 1e-5f);
};

}  // namespace zelvar
