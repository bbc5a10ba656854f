/*
 * Builds rotations from Euler angles, axes and directions, converts them back to angles, and
 * blends or compares them. Much of the arithmetic runs in double and returns to float at the end,
 * so rounding does not build up along the way. Directions pass through an orthonormal basis into a
 * quaternion, and the clamped blends and the limited turn all lead to the unclamped ones. Input
 * too short to define a rotation falls back to identity instead of dividing by zero.
 */
#include "engine/math/Quat.h"

#include <cmath>

namespace zelvar {

namespace {

constexpr double kPiD = 3.14159265358979323846;
constexpr double kDegToRadD = kPiD / 180.0;
constexpr double kRadToDegD = 180.0 / kPiD;

struct QuatD {
    double x, y, z, w;
};

// The product of Quat::operator* in double, so a chain of products is rounded to float just once,
// in toFloat.
QuatD mul(const QuatD& a, const QuatD& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Quat toFloat(const QuatD& q) {
    return {static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z), static_cast<float>(q.w)};
}

// Angle [deg] into [0, 360) after the cast to float, where a tiny negative would round to 360.
float wrapDeg(double deg) {
    // fmod keeps the sign of its first argument, so -90 stays -90 here and needs the added turn to
    // become 270.
    double r = std::fmod(deg, 360.0);
    if (r < 0.0) r += 360.0;
    float f = static_cast<float>(r);
    return (f >= 360.0f || f == 0.0f) ? 0.0f : f;  // also turns -0 into +0
}

// Rotation from an orthonormal basis given as the images of +x, +y, +z.
Quat fromBasis(Vec3 r, Vec3 u, Vec3 f) {
    // m[row][col] with columns r, u, f.
    const double m00 = r.x, m01 = u.x, m02 = f.x;
    const double m10 = r.y, m11 = u.y, m12 = f.y;
    const double m20 = r.z, m21 = u.z, m22 = f.z;
    const double trace = m00 + m11 + m22;
    QuatD q{};
    // The trace equals 4w² - 1, so s is 4w and large enough to divide by. For 90 degrees about +y
    // the trace is 1, s is 2.828, and y and w both come out as 0.7071.
    if (trace > 0.0) {
        double s = std::sqrt(trace + 1.0) * 2.0;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25 * s};
    } else if (m00 > m11 && m00 > m22) {
        // With w small, the largest diagonal element picks the largest of x, y and z, which keeps
        // s away from zero. A half turn about +x has diagonal 1, -1, -1, so s = 4 and x = 1.
        double s = std::sqrt(1.0 + m00 - m11 - m22) * 2.0;
        q = {0.25 * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        double s = std::sqrt(1.0 + m11 - m00 - m22) * 2.0;
        q = {(m01 + m10) / s, 0.25 * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        double s = std::sqrt(1.0 + m22 - m00 - m11) * 2.0;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25 * s, (m10 - m01) / s};
    }
    return toFloat(q).normalized();
}

}  // namespace

Quat Quat::euler(float xDeg, float yDeg, float zDeg) {
    const double hx = xDeg * kDegToRadD * 0.5, hy = yDeg * kDegToRadD * 0.5, hz = zDeg * kDegToRadD * 0.5;
    const QuatD qx{std::sin(hx), 0, 0, std::cos(hx)};
    const QuatD qy{0, std::sin(hy), 0, std::cos(hy)};
    const QuatD qz{0, 0, std::sin(hz), std::cos(hz)};
    // The right-hand factor acts first, so this order turns about z, then x, then y. eulerAngles
    // relies on the same order.
    return toFloat(mul(mul(qy, qx), qz));
}

Vec3 Quat::eulerAngles() const {
    double qx = x, qy = y, qz = z, qw = w;
    const double n = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
    if (n < 1e-20) return Vec3::zero();
    qx /= n; qy /= n; qz /= n; qw /= n;

    // Elements of M = R_y·R_x·R_z: M12 = -sin x, (M02, M22) = cos x·(sin y, cos y),
    // (M10, M11) = cos x·(sin z, cos z).
    const double m02 = 2.0 * (qx * qz + qw * qy);
    const double m22 = 1.0 - 2.0 * (qx * qx + qy * qy);
    const double m10 = 2.0 * (qx * qy + qw * qz);
    const double m11 = 1.0 - 2.0 * (qx * qx + qz * qz);
    const double m12 = 2.0 * (qy * qz - qw * qx);
    const double cx = std::sqrt(m02 * m02 + m22 * m22);
    // atan2 stays accurate near ±90, where asin loses precision. Since cx is not negative, x lies
    // in -90 to 90 before wrapping, so a pitch of -30 is returned as 330.
    const double ax = std::atan2(-m12, cx);
    double ay, az;
    if (cx > 1e-6) {
        ay = std::atan2(m02, m22);
        az = std::atan2(m10, m11);
    } else {
        // Gimbal lock: only y - z (x = +90) or y + z (x = -90) is defined; put it all in y.
        const double m00 = 1.0 - 2.0 * (qy * qy + qz * qz);
        const double m20 = 2.0 * (qx * qz - qw * qy);
        // With z taken as 0, m00 is cos y and -m20 is sin y. A rotation made by euler(90, 50, 20)
        // therefore comes back as about (90, 30, 0), which is the same turn.
        ay = std::atan2(-m20, m00);
        az = 0.0;
    }
    return {wrapDeg(ax * kRadToDegD), wrapDeg(ay * kRadToDegD), wrapDeg(az * kRadToDegD)};
}

Quat Quat::angleAxis(float deg, Vec3 axis) {
    const double ax = axis.x, ay = axis.y, az = axis.z;
    const double len = std::sqrt(ax * ax + ay * ay + az * az);
    if (len < 1e-20) return identity();
    const double h = deg * kDegToRadD * 0.5;
    // Dividing by len here normalises the axis in the same step. For 90 degrees about (0, 2, 0), s
    // is 0.7071 / 2, which gives y = 0.7071.
    const double s = std::sin(h) / len;
    return toFloat({ax * s, ay * s, az * s, std::cos(h)});
}

void Quat::toAngleAxis(float& deg, Vec3& axis) const {
    const Quat q = normalized();
    const double vx = q.x, vy = q.y, vz = q.z;
    const double vlen = std::sqrt(vx * vx + vy * vy + vz * vz);
    // Without a vector part there is no axis to recover, and dividing by vlen would fail. This
    // also covers w = -1, which is no turn either.
    if (vlen < 1e-12) {
        deg = 0.0f;
        axis = Vec3::right();
        return;
    }
    deg = wrapDeg(2.0 * std::atan2(vlen, double(q.w)) * kRadToDegD);
    axis = {static_cast<float>(vx / vlen), static_cast<float>(vy / vlen), static_cast<float>(vz / vlen)};
}

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
    const Vec3 f = forward.normalized();
    if (f == Vec3::zero()) return identity();
    // Up cross forward gives the right-hand side in this world: +y cross +z is +x. The result
    // vanishes when up is parallel to f, hence the fallbacks.
    Vec3 r = Vec3::cross(up, f);
    if (r.sqrMagnitude() < 1e-12f) r = Vec3::cross(Vec3::up(), f);
    // Straight up or down with no usable hint: keep the heading, so the turn is a pure pitch.
    if (r.sqrMagnitude() < 1e-12f) r = Vec3::right();
    // The cross product is as long as up times the sine of its angle to f, while fromBasis expects
    // unit vectors.
    r = r.normalized();
    const Vec3 u = Vec3::cross(f, r);
    return fromBasis(r, u, f);
}

Quat Quat::fromToRotation(Vec3 from, Vec3 to) {
    const Vec3 a = from.normalized(), b = to.normalized();
    if (a == Vec3::zero() || b == Vec3::zero()) return identity();
    const float d = Vec3::dot(a, b);
    if (d < -1.0f + 1e-6f) {
        // Opposite: any axis at right angles will do.
        Vec3 axis = Vec3::cross(Vec3::right(), a);
        // The first cross product vanishes when a lies along x, and then +y is certain to be at
        // right angles to it.
        if (axis.sqrMagnitude() < 1e-6f) axis = Vec3::cross(Vec3::up(), a);
        return angleAxis(180.0f, axis);
    }
    const Vec3 c = Vec3::cross(a, b);
    // The vector part has length sin θ and w is 1 + cos θ, the same ratio as sine to cosine of
    // θ/2, so normalising yields the half angle without trigonometry. From +z to +x this is (0, 1,
    // 0, 1), or 90 degrees about +y.
    return Quat{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Quat Quat::rotateTowards(Quat from, Quat to, float maxDeg) {
    const float a = angle(from, to);
    if (a == 0.0f) return to;
    // The share of the whole angle to cover: 30 of 90 degrees gives t = 1/3. The test above keeps
    // a zero angle out of the division.
    const float t = maxDeg / a;
    return t >= 1.0f ? to : slerpUnclamped(from, to, t);
}

Quat Quat::inverse() const {
    const float n2 = dot(*this, *this);
    if (n2 <= 0.0f) return identity();
    // Dividing by the squared length makes this a true inverse for non-unit quaternions too; for
    // unit ones it equals the conjugate.
    return {-x / n2, -y / n2, -z / n2, w / n2};
}

Quat Quat::normalized() const {
    const double n = std::sqrt(double(x) * x + double(y) * y + double(z) * z + double(w) * w);
    if (n < 1e-20) return identity();
    return {static_cast<float>(x / n), static_cast<float>(y / n), static_cast<float>(z / n),
            static_cast<float>(w / n)};
}

float Quat::angle(Quat a, Quat b) {
    // From the relative rotation with atan2, which stays accurate for small angles where acos does not.
    const QuatD r = mul({-double(a.x), -double(a.y), -double(a.z), double(a.w)},
                        {double(b.x), double(b.y), double(b.z), double(b.w)});
    const double v = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    // The absolute value treats r and -r alike, so the short way is measured, at most 180. Any
    // common scale cancels in atan2, so a and b need not be unit length.
    const double deg = 2.0 * std::atan2(v, std::fabs(r.w)) * kRadToDegD;
    return static_cast<float>(deg);
}

Quat Quat::lerp(Quat a, Quat b, float t) { return lerpUnclamped(a, b, MathUtil::clamp01(t)); }

Quat Quat::lerpUnclamped(Quat a, Quat b, float t) {
    // b and -b are the same rotation, but a negative dot product means that blending towards b
    // would take the long way round.
    if (dot(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
        .normalized();
}

Quat Quat::slerp(Quat a, Quat b, float t) { return slerpUnclamped(a, b, MathUtil::clamp01(t)); }

Quat Quat::slerpUnclamped(Quat a, Quat b, float t) {
    a = a.normalized();
    b = b.normalized();
    double d = dot(a, b);
    if (d < 0.0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // Below roughly 1.8 degrees between the quaternions, sin(theta) nears zero and the weights
    // lose precision, while the straight blend is practically the same.
    if (d > 0.9995) return lerpUnclamped(a, b, t);
    const double theta = std::acos(d > 1.0 ? 1.0 : d);
    const double s = std::sin(theta);
    const double wa = std::sin((1.0 - t) * theta) / s;
    const double wb = std::sin(t * theta) / s;
    return Quat{static_cast<float>(wa * a.x + wb * b.x), static_cast<float>(wa * a.y + wb * b.y),
                static_cast<float>(wa * a.z + wb * b.z), static_cast<float>(wa * a.w + wb * b.w)}
        .normalized();
}

// Assumes unit quaternions. The tolerance accepts turns up to about 0.16 degrees apart, so
// equality does not carry over along a chain of small steps.
bool Quat::operator==(Quat o) const { return std::fabs(dot(*this, o)) > 1.0f - 1e-6f; }

}  // namespace zelvar
