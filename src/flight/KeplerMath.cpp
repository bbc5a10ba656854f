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
// most of the time of a conversion. These inline versions are within two double ulps over the
// angles orbits use, far below the float precision of the record.

// π/2 in two parts: the first has 33 significant bits, so k·part is exact for |k| < 2^20.
constexpr double kHalfPiHi = 1.5707963267341256;
constexpr double kHalfPiLo = 6.077100506506192e-11;
constexpr double kTwoOverPi = 0.6366197723675814;
// Beyond this the two-part reduction loses accuracy; the library takes over.
constexpr double kFastTrigLimit = 1e5;

// Two lanes of doubles: the conversions need several independent angles at once, and one
// two-lane evaluation costs about as much as a single one.
using V2 = double __attribute__((vector_size(16)));
using U2 = std::uint64_t __attribute__((vector_size(16)));
using I2 = std::int64_t __attribute__((vector_size(16)));
constexpr std::uint64_t kSignBit = std::uint64_t(1) << 63;

// sin r = r + r·z·S(z), cos r = 1 − z/2 + z²·C(z), z = r², on |r| <= π/4: near-minimax fits
// (Chebyshev nodes), relative errors below 2e-17.
constexpr V2 kSin[] = {V2{-0.16666666666666666, -0.16666666666666666}, V2{0.008333333333330948, 0.008333333333330948},
    V2{-0.00019841269836756774, -0.00019841269836756774}, V2{2.7557316101617874e-06, 2.7557316101617874e-06},
    V2{-2.505113165023518e-08, -2.505113165023518e-08}, V2{1.5918115263265974e-10, 1.5918115263265974e-10}};
constexpr V2 kCos[] = {V2{0.041666666666666664, 0.041666666666666664},
    V2{-0.0013888888888887398, -0.0013888888888887398}, V2{2.480158729876456e-05, 2.480158729876456e-05},
    V2{-2.7557317271145144e-07, -2.7557317271145144e-07}, V2{2.087614614655861e-09, 2.087614614655861e-09},
    V2{-1.1382623647474604e-11, -1.1382623647474604e-11}};

// Adding 1.5·2^52 rounds a double below 2^51 to an integer, whose low bits then sit at the
// bottom of the sum's bits.
constexpr V2 kRoundMagic = {6755399441055744.0, 6755399441055744.0};

[[gnu::always_inline]] inline V2 splat(double x) { return V2{x, x}; }
[[gnu::always_inline]] inline V2 absV(V2 x) { return (V2)((U2)x & ~kSignBit); }
[[gnu::always_inline]] inline bool allLanes(I2 m) { return (m[0] & m[1]) != 0; }

/// sin and cos of both lanes.
[[gnu::always_inline]] inline void sinCos2(V2 x, V2& s, V2& c) {
    if (!allLanes(absV(x) < kFastTrigLimit)) {
        for (int i = 0; i < 2; ++i) {
            s[i] = std::sin(x[i]);
            c[i] = std::cos(x[i]);
        }
        return;
    }
    // k = x·2/π rounded to the nearest integer; r = x − k·π/2.
    const V2 shifted = x * kTwoOverPi + kRoundMagic;
    const V2 kd = shifted - kRoundMagic;
    const V2 r = (x - kd * kHalfPiHi) - kd * kHalfPiLo;
    const V2 z = r * r;
    const V2 ps = kSin[0] + z * (kSin[1] + z * (kSin[2] + z * (kSin[3] + z * (kSin[4] + z * kSin[5]))));
    const V2 pc = kCos[0] + z * (kCos[1] + z * (kCos[2] + z * (kCos[3] + z * (kCos[4] + z * kCos[5]))));
    // sin r has the sign of r, which the sum loses for r = -0.
    const V2 sr = (V2)((U2)absV(r + r * z * ps) | ((U2)r & kSignBit));
    const V2 cr = 1.0 - 0.5 * z + z * z * pc;
    // Quadrant k mod 4: (sin, cos) is (s, c), (c, −s), (−s, −c), (−c, s); selected by masks,
    // because the quadrants of random orbits defeat branch prediction.
    const U2 q = (U2)shifted & 3u;
    const U2 odd = 0u - (q & 1u);
    const U2 sq = ((U2)sr & ~odd) | ((U2)cr & odd);
    const U2 cq = ((U2)cr & ~odd) | ((U2)sr & odd);
    s = (V2)(sq ^ ((q >> 1) << 63));
    c = (V2)(cq ^ ((((q + 1u) >> 1) & 1u) << 63));
}

[[gnu::always_inline]] inline void sinCos(double x, double& s, double& c) {
    V2 sv, cv;
    sinCos2(V2{x, 0.0}, sv, cv);
    s = sv[0];
    c = cv[0];
}

constexpr double kSqrt3 = 1.7320508075688772;
constexpr double kTan15Deg = 0.2679491924311228;
constexpr double kSixthPi = 0.5235987755982989;
// atan t = t + t·z·A(z), z = t², on |t| <= tan 15°: a near-minimax fit, relative error below 2e-18.
constexpr V2 kAtan[] = {V2{-0.3333333333333333, -0.3333333333333333}, V2{0.19999999999996879, 0.19999999999996879},
    V2{-0.14285714284553033, -0.14285714284553033}, V2{0.11111110944421528, 0.11111110944421528},
    V2{-0.09090897075908187, -0.09090897075908187}, V2{0.07691819455539145, 0.07691819455539145},
    V2{-0.06654941820381093, -0.06654941820381093}, V2{0.057163002389839374, 0.057163002389839374},
    V2{-0.039577835672287474, -0.039577835672287474}};
constexpr V2 kSqrt3V = {kSqrt3, kSqrt3}, kOneV = {1.0, 1.0}, kZeroV = {0.0, 0.0}, kSixthPiV = {kSixthPi, kSixthPi};

/// atan2 of both lanes, within two ulps of the library; zeros, infinities and not-a-number go
/// to the library.
[[gnu::always_inline]] inline V2 atan2v(V2 y, V2 x) {
    const V2 ax = absV(x), ay = absV(y);
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // Comparisons with not-a-number fail, so it takes the library's way too.
    if (!allLanes((ax < kInf) & (ay < kInf) & ((ax > 0.0) | (ay > 0.0))))
        return V2{std::atan2(y[0], x[0]), std::atan2(y[1], x[1])};
    const I2 steep = ay > ax;
    const V2 num = steep ? ax : ay, den = steep ? ay : ax;
    // t = num/den in [0, 1]; above tan 15° atan t = 30° + atan((√3·t − 1)/(√3 + t)), which
    // lands in [0, tan 15°]. One division either way: num/den or (√3·num − den)/(num + √3·den).
    const I2 far = num > kTan15Deg * den;
    const V2 t = (num * (far ? kSqrt3V : kOneV) - (far ? den : kZeroV)) /
                 ((far ? num : kZeroV) + den * (far ? kSqrt3V : kOneV));
    const V2 z = t * t;
    const V2 p =
        kAtan[0] +
        z * (kAtan[1] +
             z * (kAtan[2] +
                  z * (kAtan[3] + z * (kAtan[4] + z * (kAtan[5] + z * (kAtan[6] + z * (kAtan[7] + z * kAtan[8])))))));
    V2 a = (far ? kSixthPiV : kZeroV) + (t + t * z * p);
    // π/2 − a when steep, π − a when x is negative (−0 included), the sign of y last.
    a = steep ? kHalfPi - a : a;
    a = ((I2)x < 0) ? kPi - a : a;
    return (V2)((U2)a ^ ((U2)y & kSignBit));
}

[[gnu::always_inline]] inline double atan2Fast(double y, double x) { return atan2v(V2{y, 0.0}, V2{x, 1.0})[0]; }

/// x with its sign flipped when flip is 1.
[[gnu::always_inline]] inline double flipSign(double x, std::uint64_t flip) {
    return std::bit_cast<double>(std::bit_cast<std::uint64_t>(x) ^ (flip << 63));
}

/// Both lanes of atan2 wrapped into [0, 2π), with -0 turned into +0.
[[gnu::always_inline]] inline V2 angle0To2Pi(V2 a) { return a + (V2)((U2)splat(kTwoPi) & (U2)(a < 0.0)); }

/// The rotation from orbit-plane coordinates to world offsets, and the sine and cosine of one
/// more angle (the eccentric anomaly) taken in the same evaluations.
struct OrbitFrame {
    double cw, sw, cO, sO, si, k, sinX, cosX;
    [[gnu::always_inline]] OrbitFrame(const OrbitalElements& OE, double extra);
    [[gnu::always_inline]] D3 toWorld(double p, double s) const {
        const double l = s * sw - p * cw;
        const double m = p * sw + s * cw;
        return {cO * l + k * sO * m, -si * m, sO * l - k * cO * m};
    }
};

// Callers convert the same elements to a position and then to a velocity (and a warp moves
// only the anomaly), so the rotation of the last elements seen on this thread is kept: the
// second conversion needs the sine and cosine of the anomaly alone. Keyed on the angles' bits.
struct LastFrame {
    bool valid;
    std::uint32_t w, node, i;
    double cw, sw, cO, sO, si, k;
};
thread_local LastFrame tLastFrame{};

inline OrbitFrame::OrbitFrame(const OrbitalElements& OE, double extra) {
    LastFrame& last = tLastFrame;
    const std::uint32_t w = std::bit_cast<std::uint32_t>(OE.ArgumentOfPeriapsis);
    const std::uint32_t node = std::bit_cast<std::uint32_t>(OE.LongitudeOfAscendingNode);
    const std::uint32_t i = std::bit_cast<std::uint32_t>(OE.Inclination);
    if (last.valid && last.w == w && last.node == node && last.i == i) {
        cw = last.cw;
        sw = last.sw;
        cO = last.cO;
        sO = last.sO;
        si = last.si;
        k = last.k;
        sinCos(extra, sinX, cosX);
        return;
    }
    V2 s1, c1, s2, c2;
    sinCos2(V2{OE.ArgumentOfPeriapsis * kDeg2Rad, OE.LongitudeOfAscendingNode * kDeg2Rad}, s1, c1);
    sinCos2(V2{OE.Inclination * kDeg2Rad, extra}, s2, c2);
    sw = s1[0];
    cw = c1[0];
    sO = s1[1];
    cO = c1[1];
    si = s2[0];
    // |cos i|, negative beyond ±90° (without a branch: inclinations split evenly there).
    k = flipSign(std::fabs(c2[0]), std::fabs(OE.Inclination) > 90.0f);
    sinX = s2[1];
    cosX = c2[1];
    last = {true, w, node, i, cw, sw, cO, sO, si, k};
}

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

    // e² = 1 - h²/(aμ), with 1/a = -2ε/μ; rounding can push it just below zero on a circle.
    // 1 - e² = h²/(aμ) itself, taken directly: no cancellation near e = 1.
    double oneMinusE2 = parabolic ? 0.0 : -2.0 * energy * h2 * invMu * invMu;
    double e2 = 1.0 - oneMinusE2;
    if (e2 < 0.0) {
        e2 = 0.0;
        oneMinusE2 = 1.0;
    }
    const double e = std::sqrt(e2);
    const double rootOneMinusE2 = std::sqrt(std::fabs(oneMinusE2));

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

    // Angles are measured from the node in the direction of motion; where the node is a real
    // one the sign of the second component equals the sign of e⃗'s pole component, and on an
    // equatorial orbit it tells prograde from retrograde.
    const bool circular = eHat < kCircularEccentricity;
    // A circle's periapsis sits at its node: atan2(0, 1).
    const D3 eArg = circular ? D3{} : eVec;

    // The eccentric anomaly from atan2, when it comes from one (ellipses and circles).
    const std::uint64_t leaving = !(dot(P, V) < 0.0);
    const bool closed = !radial && e < 1.0;
    double eY = 0.0, eX = 1.0;
    if (closed && circular) {
        // Periapsis sits at the node: E is minus the angle from the node to the body.
        eY = -dot(cross(n, P), normal);
        eX = dot(P, n) * normalLen;
    } else if (closed) {
        // The value of acos(1/e - r/(ae)), through the true anomaly taken from the same e⃗ as
        // the argument of periapsis: stable at the apsides and on nearly circular orbits.
        // Both atan2 arguments are scaled by |e⃗|·r·|h|; |sin ν| is the in-plane part of e⃗ × P.
        eY = flipSign(rootOneMinusE2 * std::fabs(dot(cross(eVec, P), h)), leaving);
        eX = (e * eHat * r + dot(eVec, P)) * normalLen;
    }

    // All four angles in two two-lane evaluations.
    const V2 inclinationAndNode = atan2v(V2{nLen, n.y}, V2{normal.z, n.x});
    const V2 argumentAndE =
        atan2v(V2{dot(cross(n, eArg), normal), eY}, V2{circular ? 1.0 : dot(eVec, n) * normalLen, eX});
    const double inclination = inclinationAndNode[0];
    const double node = angle0To2Pi(inclinationAndNode)[1];
    const double argument = angle0To2Pi(argumentAndE)[0];

    double E = argumentAndE[1];
    if (radial) {
        double c = 1.0 - r / a;
        if (a > 0.0) c = clampUnit(c);
        E = flipSign(std::acos(c), leaving);
    } else if (!closed) {
        E = flipSign(std::acos(1.0 / e - r / (a * e)), leaving);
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
    return toF(OrbitFrame(OE, 0.0).toWorld(OrbitalPos.x, OrbitalPos.z));
}

Vec3 KeplerMath::PositionFromEllipticalOrbitalElements(const OrbitalElements& OE) {
    const double a = OE.SemiMajorAxis;
    const double b = OE.SemiMinorAxis;
    const double c = std::fabs(a - double(OE.Periapsis));
    const OrbitFrame frame(OE, OE.EccentricAnomaly);
    return toF(frame.toWorld(c - a * frame.cosX, b * frame.sinX));
}

Vec3 KeplerMath::VelocityFromOrbitalElements(const OrbitalElements& OE, float u) {
    const double a = OE.SemiMajorAxis;
    const double b = OE.SemiMinorAxis;
    const double c = std::fabs(a - double(OE.Periapsis));
    const OrbitFrame frame(OE, OE.EccentricAnomaly);
    const double sinE = frame.sinX, cosE = frame.cosX;
    const double p = c - a * cosE;
    const double s = b * sinE;
    const double r = std::sqrt(p * p + s * s);
    // −speed along the tangent (a·sin E, b·cos E) turned into the world; a tangent too short
    // to normalise counts as zero. The turn keeps lengths (k² + sin² i = 1), so dividing by
    // the tangent's length before or after it is the same.
    const double tx = a * sinE, tz = b * cosE;
    const double t2 = tx * tx + tz * tz;
    if (!(t2 > 1e-10)) return toF(D3{} * -std::sqrt((2.0 / r - 1.0 / a) * double(u)));
    // speed/|t| with the vis-viva speed sqrt((2/r − 1/a)·μ), in one division and one root.
    const double scale = std::sqrt((2.0 * a - r) * double(u) / (r * a * t2));
    return toF(frame.toWorld(tx, tz) * -scale);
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
    return toF(OrbitFrame(OE, 0.0).toWorld(p, 0.0));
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

void KeplerMath::SinCos(double x, double& s, double& c) { sinCos(x, s, c); }

double KeplerMath::Atan2(double y, double x) { return atan2Fast(y, x); }

float KeplerMath::WrapAnomaly(float E) {
    if (!std::isfinite(E)) return E;
    return float(std::remainder(double(E), 2.0 * 3.14159265358979323846));
}

} // namespace ZelvarG
