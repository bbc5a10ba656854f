#include "flight/KeplerMath.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace ZelvarG {

using zelvar::Vec3;

namespace {

// Doubles inside: a 600 km orbit leaves float with about 0.06 m of resolution, and the
// differences taken below (energy, 1 - h²/(aμ)) would lose most of it in float.
struct D3 {
    double x = 0, y = 0, z = 0;
};
D3 operator-(D3 a, D3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3 operator*(D3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3 cross(D3 a, D3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double length(D3 a) { return std::sqrt(dot(a, a)); }
D3 toD(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 toF(D3 v) { return {float(v.x), float(v.y), float(v.z)}; }

// The game's own float conversion factors, so angles read back as the rest of the game writes them.
constexpr double kRad2Deg = 57.29578f;
constexpr double kDeg2Rad = 0.017453292f;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kHalfPi = 0.5 * kPi;

// Below this the eccentricity vector, computed from float inputs, points nowhere in particular
// (its direction error exceeds float resolution), so the trajectory is taken as a circle.
constexpr double kCircularEccentricity = 1e-8;

double clampUnit(double c) { return c < -1.0 ? -1.0 : (c > 1.0 ? 1.0 : c); }

// The library's sin, cos and atan2 are out-of-line calls with general range reduction and were
// most of the time of a conversion. These inline versions are exact to about one double ulp
// over the angles orbits use, far below the float precision of the record.

// π/2 in two parts: the first has 33 significant bits, so k·part is exact for |k| < 2^20.
constexpr double kHalfPiHi = 1.5707963267341256;
constexpr double kHalfPiLo = 6.077100506506192e-11;
constexpr double kTwoOverPi = 0.6366197723675814;
// Beyond this the two-part reduction loses accuracy; the library takes over.
constexpr double kFastTrigLimit = 1e5;

// Taylor coefficients; on |r| <= π/4 the first omitted terms are below 1e-19.
constexpr double kSin[] = {-1.0 / 6.0,          1.0 / 120.0,         -1.0 / 5040.0,
                           1.0 / 362880.0,      -1.0 / 39916800.0,   1.0 / 6227020800.0,
                           -1.0 / 1307674368000.0, 1.0 / 355687428096000.0};
constexpr double kCos[] = {1.0 / 24.0,          -1.0 / 720.0,           1.0 / 40320.0,
                           -1.0 / 3628800.0,    1.0 / 479001600.0,      -1.0 / 87178291200.0,
                           1.0 / 20922789888000.0};

/// x when pick is 0, y when pick is 1, without a branch (the quadrants of random orbits
/// defeat branch prediction).
[[gnu::always_inline]] inline double select(double x, double y, std::uint64_t pick) {
    const std::uint64_t mask = 0 - pick;
    return std::bit_cast<double>((std::bit_cast<std::uint64_t>(x) & ~mask) | (std::bit_cast<std::uint64_t>(y) & mask));
}
/// x with its sign flipped when flip is 1.
[[gnu::always_inline]] inline double flipSign(double x, std::uint64_t flip) {
    return std::bit_cast<double>(std::bit_cast<std::uint64_t>(x) ^ (flip << 63));
}

[[gnu::always_inline]] inline void sinCos(double x, double& s, double& c) {
    if (!(std::fabs(x) < kFastTrigLimit)) {
        s = std::sin(x);
        c = std::cos(x);
        return;
    }
    const long k = long(x * kTwoOverPi + std::copysign(0.5, x));
    const double kd = double(k);
    const double r = (x - kd * kHalfPiHi) - kd * kHalfPiLo;
    const double z = r * r;
    const double ps =
        kSin[0] +
        z * (kSin[1] + z * (kSin[2] + z * (kSin[3] + z * (kSin[4] + z * (kSin[5] + z * (kSin[6] + z * kSin[7]))))));
    const double pc =
        kCos[0] + z * (kCos[1] + z * (kCos[2] + z * (kCos[3] + z * (kCos[4] + z * (kCos[5] + z * kCos[6])))));
    const double sr = r + r * z * ps;
    const double cr = 1.0 - 0.5 * z + z * z * pc;
    // Quadrant k mod 4: (sin, cos) is (s, c), (c, −s), (−s, −c), (−c, s).
    const std::uint64_t q = std::uint64_t(k) & 3u;
    const std::uint64_t odd = q & 1u;
    s = flipSign(select(sr, cr, odd), q >> 1);
    c = flipSign(select(cr, sr, odd), ((q + 1u) >> 1) & 1u);
}

constexpr double kSqrt3 = 1.7320508075688772;
constexpr double kTan15Deg = 0.2679491924311228;
constexpr double kSixthPi = 0.5235987755982989;
// atan(u) = u + u·u²·Σ kAtan[k]·u^2k; on |u| <= tan 15° the first omitted term is below 2e-17.
constexpr double kAtan[] = {-1.0 / 3.0,  1.0 / 5.0,  -1.0 / 7.0,  1.0 / 9.0,  -1.0 / 11.0, 1.0 / 13.0,
                            -1.0 / 15.0, 1.0 / 17.0, -1.0 / 19.0, 1.0 / 21.0, -1.0 / 23.0, 1.0 / 25.0};

/// atan2 with the library's results; zeros, infinities and not-a-number go to the library.
[[gnu::always_inline]] inline double atan2Fast(double y, double x) {
    const double ax = std::fabs(x), ay = std::fabs(y);
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // Comparisons with not-a-number fail, so it takes the library's way too.
    if (!(ax < kInf && ay < kInf && (ax > 0.0 || ay > 0.0))) return std::atan2(y, x);
    const std::uint64_t steep = ay > ax;
    const double num = std::min(ax, ay), den = std::max(ax, ay);
    // t = num/den in [0, 1]; above tan 15° atan t = 30° + atan((√3·t − 1)/(√3 + t)), which
    // lands in [0, tan 15°]. One division either way: num/den or (√3·num − den)/(num + √3·den).
    const std::uint64_t far = num > kTan15Deg * den;
    static constexpr double kNumA[2] = {1.0, kSqrt3}, kNumB[2] = {0.0, 1.0};
    static constexpr double kDenA[2] = {0.0, 1.0}, kDenB[2] = {1.0, kSqrt3};
    static constexpr double kBase[2] = {0.0, kSixthPi};
    const double t = (num * kNumA[far] - den * kNumB[far]) / (num * kDenA[far] + den * kDenB[far]);
    const double z = t * t;
    const double p =
        kAtan[0] +
        z * (kAtan[1] +
             z * (kAtan[2] +
                  z * (kAtan[3] +
                       z * (kAtan[4] +
                            z * (kAtan[5] +
                                 z * (kAtan[6] +
                                      z * (kAtan[7] + z * (kAtan[8] + z * (kAtan[9] + z * (kAtan[10] + z * kAtan[11]))))))))));
    double a = kBase[far] + (t + t * z * p);
    // Octant and quadrant: π/2 − a when steep, π − a when x is negative (−0 included), the
    // sign of y last. Adding 0 or π and multiplying by ±1 is exact.
    static constexpr double kOffSteep[2] = {0.0, kHalfPi}, kOffLeft[2] = {0.0, kPi}, kSign[2] = {1.0, -1.0};
    a = kOffSteep[steep] + kSign[steep] * a;
    const std::uint64_t left = std::signbit(x);
    a = kOffLeft[left] + kSign[left] * a;
    return flipSign(a, std::signbit(y));
}

/// atan2 wrapped into [0, 2π), with -0 turned into +0.
[[gnu::always_inline]] inline double angle0To2Pi(double y, double x) {
    const double a = atan2Fast(y, x);
    return a + kTwoPi * double(a < 0.0);
}

/// The rotation from orbit-plane coordinates to world offsets, built once per conversion.
struct OrbitFrame {
    double cw, sw, cO, sO, si, k;
    [[gnu::always_inline]] explicit OrbitFrame(const OrbitalElements& OE) {
        double ci;
        sinCos(OE.ArgumentOfPeriapsis * kDeg2Rad, sw, cw);
        sinCos(OE.LongitudeOfAscendingNode * kDeg2Rad, sO, cO);
        sinCos(OE.Inclination * kDeg2Rad, si, ci);
        k = std::fabs(ci);
        if (OE.Inclination < -90.0f || OE.Inclination > 90.0f) k = -k;
    }
    [[gnu::always_inline]] D3 toWorld(double p, double s) const {
        const double l = s * sw - p * cw;
        const double m = p * sw + s * cw;
        return {cO * l + k * sO * m, -si * m, sO * l - k * cO * m};
    }
};

} // namespace

OrbitalElements KeplerMath::FindKeplarianOrbitalElements(Vec3 Position, Vec3 Velocity, float u,
                                                         std::string_view Planet) {
    const D3 P = toD(Position);
    const D3 V = toD(Velocity);
    const double mu = u;
    const double invMu = 1.0 / mu;

    const D3 h = cross(P, V);
    const double h2 = dot(h, h);
    // Float products are exact in double, so a state moving straight along its radius gives
    // exactly zero here.
    const bool radial = h2 == 0.0;

    const double r = length(P);
    const double invR = 1.0 / r;
    const double energy = dot(V, V) * 0.5 - mu * invR;

    const D3 eVec = cross(V, h) * invMu - P * invR;
    const double eHat = length(eVec);

    // A radial path keeps the energy's axis: it has |e⃗| = 1 by construction, and an infinite
    // axis would leave its position not a number.
    const bool parabolic = eHat == 1.0 && !radial;
    const double a = parabolic ? std::numeric_limits<double>::infinity() : mu / (-2.0 * energy);

    // 1 - h²/(aμ), with 1/a = -2ε/μ; rounding can push it just below zero on a circle.
    double e2 = parabolic ? 1.0 : 1.0 + 2.0 * energy * h2 * invMu * invMu;
    if (e2 < 0.0) e2 = 0.0;
    const double e = std::sqrt(e2);
    const double rootOneMinusE2 = std::sqrt(std::fabs(1.0 - e * e));

    // The plane's normal. A radial path lies in every plane through its line; it takes the
    // one closest to the equator (P × (pole × P)), or the plane of the x axis over a pole.
    D3 normal = h;
    if (radial) {
        normal = {-P.z * P.x, -P.z * P.y, P.x * P.x + P.y * P.y};
        if (P.x == 0.0 && P.y == 0.0) normal = {0.0, -1.0, 0.0};
    }
    const double normalLen = radial ? length(normal) : std::sqrt(h2);

    // The node vector of an equatorial orbit has no length: its node is put on the world x axis.
    // A tiny node vector still has a direction and keeps it. Angles below come from atan2 of
    // unnormalised components; both sides carry the same positive factor.
    D3 n{-normal.y, normal.x, 0.0};
    const double nLen = std::sqrt(n.x * n.x + n.y * n.y);
    if (!(nLen > 0.0)) n = {1.0, 0.0, 0.0};

    const double inclination = atan2Fast(nLen, normal.z);
    const double node = angle0To2Pi(n.y, n.x);

    // Angles are measured from the node in the direction of motion; where the node is a real
    // one the sign of the second component equals the sign of e⃗'s pole component, and on an
    // equatorial orbit it tells prograde from retrograde.
    const bool circular = eHat < kCircularEccentricity;
    const double argument = circular ? 0.0 : angle0To2Pi(dot(cross(n, eVec), normal), dot(eVec, n) * normalLen);

    // s = +1 while approaching periapsis; applied as a sign flip, without a branch.
    const std::uint64_t leaving = !(dot(P, V) < 0.0);
    const double side = flipSign(1.0, leaving);
    double E;
    if (radial) {
        double c = 1.0 - r / a;
        if (a > 0.0) c = clampUnit(c);
        E = side * std::acos(c);
    } else if (!(e < 1.0)) {
        E = side * std::acos(1.0 / e - r / (a * e));
    } else if (circular) {
        // Periapsis sits at the node: E is minus the angle from the node to the body.
        E = -atan2Fast(dot(cross(n, P), normal), dot(P, n) * normalLen);
    } else {
        // The value of acos(1/e - r/(ae)), through the true anomaly taken from the same e⃗ as
        // the argument of periapsis: stable at the apsides and on nearly circular orbits.
        // Both atan2 arguments are scaled by |e⃗|·r·|h|; |sin ν| is the in-plane part of e⃗ × P.
        const double sinNu = std::fabs(dot(cross(eVec, P), h));
        const double cosNu = dot(eVec, P) * normalLen;
        E = flipSign(atan2Fast(rootOneMinusE2 * sinNu, (e * eHat * r) * normalLen + cosNu), leaving);
    }

    OrbitalElements OE;
    OE.ReferencePlanet = Planet;
    OE.Eccentricity = float(e);
    OE.SemiMajorAxis = float(std::fabs(a));
    OE.SemiMinorAxis = float(std::fabs(a) * rootOneMinusE2);
    OE.Periapsis = float(a - a * e);
    OE.Apoapsis = float(a * (e + 1.0));
    OE.Inclination = float(inclination * kRad2Deg);
    OE.LongitudeOfAscendingNode = float(node * kRad2Deg);
    OE.ArgumentOfPeriapsis = float(argument * kRad2Deg);
    OE.EccentricAnomaly = float(E);
    OE.OrbitalPeriod = float(kTwoPi * std::sqrt(a * a * a * invMu));
    return OE;
}

Vec3 KeplerMath::OrbitToWorldPosition(Vec3 OrbitalPos, const OrbitalElements& OE) {
    return toF(OrbitFrame(OE).toWorld(OrbitalPos.x, OrbitalPos.z));
}

Vec3 KeplerMath::PositionFromEllipticalOrbitalElements(const OrbitalElements& OE) {
    const double a = OE.SemiMajorAxis;
    const double b = OE.SemiMinorAxis;
    const double c = std::fabs(a - double(OE.Periapsis));
    double sinE, cosE;
    sinCos(OE.EccentricAnomaly, sinE, cosE);
    return toF(OrbitFrame(OE).toWorld(c - a * cosE, b * sinE));
}

Vec3 KeplerMath::VelocityFromOrbitalElements(const OrbitalElements& OE, float u) {
    const double a = OE.SemiMajorAxis;
    const double b = OE.SemiMinorAxis;
    const double c = std::fabs(a - double(OE.Periapsis));
    double sinE, cosE;
    sinCos(OE.EccentricAnomaly, sinE, cosE);
    const double p = c - a * cosE;
    const double s = b * sinE;
    const double r = std::sqrt(p * p + s * s);
    const double speed = std::sqrt((2.0 / r - 1.0 / a) * double(u));
    // −speed along the tangent (a·sin E, b·cos E) turned into the world; a tangent too short
    // to normalise counts as zero. The turn keeps lengths (k² + sin² i = 1), so dividing by
    // the tangent's length before or after it is the same.
    const double tx = a * sinE, tz = b * cosE;
    const double tLen = std::sqrt(tx * tx + tz * tz);
    if (!(tLen > 1e-5)) return toF(D3{} * -speed);
    return toF(OrbitFrame(OE).toWorld(tx, tz) * (-speed / tLen));
}

float KeplerMath::EccentricAnomalyAfterTime2(const OrbitalElements& OE, float time, float distance,
                                             float u) {
    const double a = OE.SemiMajorAxis;
    const double b = OE.SemiMinorAxis;
    const double E = OE.EccentricAnomaly;
    double sinE, cosE;
    sinCos(E, sinE, cosE);
    const double tx = a * sinE, tz = b * cosE;
    if (!(std::sqrt(tx * tx + tz * tz) > 1e-5)) return OE.EccentricAnomaly;
    const double speed = std::sqrt((2.0 / double(distance) - 1.0 / a) * double(u));
    return float(E - std::fabs(speed / a) * double(time));
}

OrbitalElements KeplerMath::OrbitalElementsAfterTime(const OrbitalElements& OE, float time) {
    const double e = OE.Eccentricity;
    const double E = OE.EccentricAnomaly;
    const double T = OE.OrbitalPeriod;
    const double absE = std::fabs(E);
    const double d = (E < 0.0 ? 1.0 : -1.0) * kTwoPi * double(time) / T;
    const double M = absE - e * std::sin(absE) + d;
    const double nu = M + (2.0 * e - e * e * e / 4.0) * std::sin(M) + 1.25 * e * e * std::sin(2.0 * M) +
                      (13.0 / 12.0) * e * e * e * std::sin(3.0 * M);
    // E/|E| with E = 0 taken as positive, the same side the mean-anomaly step above takes.
    const double sign = E < 0.0 ? -1.0 : 1.0;
    OrbitalElements result;
    result.TrueAnomaly = float(nu);
    result.EccentricAnomaly = float(sign * 2.0 * std::atan(std::tan(nu / 2.0) / std::sqrt((1.0 + e) / (1.0 - e))));
    return result;
}

float KeplerMath::EccentricAnomalyAfterTime(const OrbitalElements& OE, float time) {
    const double E = OE.EccentricAnomaly;
    const double n = kTwoPi * double(time) / double(OE.OrbitalPeriod);
    return float(E - (n + n * double(OE.Eccentricity) * std::cos(E) / 1.05));
}

Vec3 KeplerMath::PositionFromOrbitalElements(const OrbitalElements& OE) {
    const double a = OE.SemiMajorAxis;
    const double b = OE.SemiMinorAxis;
    const double e = OE.Eccentricity;
    const double nu = OE.TrueAnomaly;
    const double r = a * (1.0 - e * e) / (1.0 + e * std::cos(nu));
    const double k = b * b / (a * a);
    const double c = std::fabs(a - double(OE.Periapsis));
    const double p = e < 1.0 ? (r * std::sqrt(1.0 - k) - c) / (1.0 - k) : (r * std::sqrt(1.0 + k) + c) / (1.0 + k);
    return toF(OrbitFrame(OE).toWorld(p, 0.0));
}

float KeplerMath::VelocityMagnitudeFromOrbitalElements(const OrbitalElements& OE, float u, float Radius) {
    return float(std::sqrt((2.0 / double(Radius) - 1.0 / double(OE.SemiMajorAxis)) * double(u)));
}

Vec3 KeplerMath::RotateRadians(Vec3 v, float radians) {
    const double c = std::cos(double(radians));
    const double s = std::sin(double(radians));
    return {float(v.x * c - v.z * s), 0.0f, float(v.z * c + v.x * s)};
}

Vec3 KeplerMath::Cross(Vec3 v, Vec3 u) { return toF(cross(toD(v), toD(u))); }

float KeplerMath::WrapAnomaly(float E) {
    if (!std::isfinite(E)) return E;
    return float(std::remainder(double(E), 2.0 * 3.14159265358979323846));
}

} // namespace ZelvarG
