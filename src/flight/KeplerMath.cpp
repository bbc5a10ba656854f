#include "flight/KeplerMath.h"

#include <cmath>
#include <limits>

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
D3 operator/(D3 a, double s) { return {a.x / s, a.y / s, a.z / s}; }
double dot(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3 cross(D3 a, D3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double length(D3 a) { return std::sqrt(dot(a, a)); }
D3 normalised(D3 a) {
    const double l = length(a);
    return l > 1e-5 ? a / l : D3{};
}
D3 toD(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 toF(D3 v) { return {float(v.x), float(v.y), float(v.z)}; }

// The game's own float conversion factors, so angles read back as the rest of the game writes them.
constexpr double kRad2Deg = 57.29578f;
constexpr double kDeg2Rad = 0.017453292f;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

// Below this the eccentricity vector, computed from float inputs, points nowhere in particular
// (its direction error exceeds float resolution), so the trajectory is taken as a circle.
constexpr double kCircularEccentricity = 1e-8;

double clampUnit(double c) { return c < -1.0 ? -1.0 : (c > 1.0 ? 1.0 : c); }

/// atan2 wrapped into [0, 2π), with -0 turned into +0.
double angle0To2Pi(double y, double x) {
    double a = std::atan2(y, x);
    if (a < 0.0) a += kTwoPi;
    return a + 0.0;
}

D3 orbitToWorld(double p, double s, const OrbitalElements& OE) {
    const double w = OE.ArgumentOfPeriapsis * kDeg2Rad;
    const double node = OE.LongitudeOfAscendingNode * kDeg2Rad;
    const double i = OE.Inclination * kDeg2Rad;
    const double l = s * std::sin(w) - p * std::cos(w);
    const double m = p * std::sin(w) + s * std::cos(w);
    double k = std::fabs(std::cos(i));
    if (OE.Inclination < -90.0f || OE.Inclination > 90.0f) k = -k;
    return {std::cos(node) * l + k * std::sin(node) * m, -std::sin(i) * m,
            std::sin(node) * l - k * std::cos(node) * m};
}

} // namespace

OrbitalElements KeplerMath::FindKeplarianOrbitalElements(Vec3 Position, Vec3 Velocity, float u,
                                                         const std::string& Planet) {
    const D3 P = toD(Position);
    const D3 V = toD(Velocity);
    const double mu = u;

    const D3 h = cross(P, V);
    const double hLen = length(h);
    // Float products are exact in double, so a state moving straight along its radius gives
    // exactly zero here.
    const bool radial = hLen == 0.0;

    const double r = length(P);
    const double v = length(V);
    const double energy = v * v * 0.5 - mu / r;

    const D3 eVec = cross(V, h) / mu - P / r;
    const double eHat = length(eVec);

    double a = mu / (-2.0 * energy);
    // A radial path keeps the energy's axis: it has |e⃗| = 1 by construction, and an infinite
    // axis would leave its position not a number.
    if (eHat == 1.0 && !radial) a = std::numeric_limits<double>::infinity();

    // Rounding can push 1 - h²/(aμ) just below zero on a circle.
    double e2 = 1.0 - hLen * hLen / (a * mu);
    if (e2 < 0.0) e2 = 0.0;
    const double e = std::sqrt(e2);

    // The plane's normal. A radial path lies in every plane through its line; it takes the
    // one closest to the equator (P × (pole × P)), or the plane of the x axis over a pole.
    D3 normal = h;
    if (radial) {
        normal = {-P.z * P.x, -P.z * P.y, P.x * P.x + P.y * P.y};
        if (P.x == 0.0 && P.y == 0.0) normal = {0.0, -1.0, 0.0};
    }
    const D3 hHat = normal / length(normal);

    const double inclination = std::atan2(std::sqrt(hHat.x * hHat.x + hHat.y * hHat.y), hHat.z);

    // The node vector of an equatorial orbit has no length: its node is put on the world x axis.
    // A tiny node vector still has a direction and keeps it.
    const D3 nRaw{-normal.y, normal.x, 0.0};
    const double nLen = length(nRaw);
    const D3 n = nLen > 0.0 ? nRaw / nLen : D3{1.0, 0.0, 0.0};
    const double node = angle0To2Pi(n.y, n.x);

    // Angles are measured from the node in the direction of motion; where the node is a real
    // one the sign of the second component equals the sign of e⃗'s pole component, and on an
    // equatorial orbit it tells prograde from retrograde.
    const bool circular = eHat < kCircularEccentricity;
    const double argument = circular ? 0.0 : angle0To2Pi(dot(cross(n, eVec), hHat), dot(eVec, n));

    const double side = dot(P, V) < 0.0 ? 1.0 : -1.0;
    double E;
    if (radial) {
        double c = 1.0 - r / a;
        if (a > 0.0) c = clampUnit(c);
        E = side * std::acos(c);
    } else if (!(e < 1.0)) {
        E = side * std::acos(1.0 / e - r / (a * e));
    } else if (circular) {
        // Periapsis sits at the node: E is minus the angle from the node to the body.
        E = -std::atan2(dot(cross(n, P), hHat), dot(P, n));
    } else {
        // The value of acos(1/e - r/(ae)), through the true anomaly taken from the same e⃗ as
        // the argument of periapsis: stable at the apsides and on nearly circular orbits.
        const double cosNu = dot(eVec, P) / (eHat * r);
        const double sinNu = length(cross(eVec, P)) / (eHat * r);
        E = side * std::atan2(std::sqrt(1.0 - e * e) * sinNu, e + cosNu);
    }

    OrbitalElements OE;
    OE.ReferencePlanet = Planet;
    OE.Eccentricity = float(e);
    OE.SemiMajorAxis = float(std::fabs(a));
    OE.SemiMinorAxis = float(std::sqrt(std::fabs(a * a - (a * e) * (a * e))));
    OE.Periapsis = float(a - a * e);
    OE.Apoapsis = float(a * (e + 1.0));
    OE.Inclination = float(inclination * kRad2Deg);
    OE.LongitudeOfAscendingNode = float(node * kRad2Deg);
    OE.ArgumentOfPeriapsis = float(argument * kRad2Deg);
    OE.EccentricAnomaly = float(E);
    OE.OrbitalPeriod = float(kTwoPi * std::sqrt(a * a * a / mu));
    return OE;
}

Vec3 KeplerMath::OrbitToWorldPosition(Vec3 OrbitalPos, const OrbitalElements& OE) {
    return toF(orbitToWorld(OrbitalPos.x, OrbitalPos.z, OE));
}

Vec3 KeplerMath::PositionFromEllipticalOrbitalElements(const OrbitalElements& OE) {
    const double a = OE.SemiMajorAxis;
    const double b = OE.SemiMinorAxis;
    const double c = std::fabs(a - double(OE.Periapsis));
    const double E = OE.EccentricAnomaly;
    return toF(orbitToWorld(c - a * std::cos(E), b * std::sin(E), OE));
}

Vec3 KeplerMath::VelocityFromOrbitalElements(const OrbitalElements& OE, float u) {
    const double a = OE.SemiMajorAxis;
    const double b = OE.SemiMinorAxis;
    const double c = std::fabs(a - double(OE.Periapsis));
    const double E = OE.EccentricAnomaly;
    const D3 t = normalised({a * std::sin(E), 0.0, b * std::cos(E)});
    const D3 w = normalised(orbitToWorld(t.x, t.z, OE));
    const double p = c - a * std::cos(E);
    const double s = b * std::sin(E);
    const double r = std::sqrt(p * p + s * s);
    const double speed = std::sqrt((2.0 / r - 1.0 / a) * double(u));
    return toF(w * -speed);
}

float KeplerMath::EccentricAnomalyAfterTime2(const OrbitalElements& OE, float time, float distance,
                                             float u) {
    const double a = OE.SemiMajorAxis;
    const double b = OE.SemiMinorAxis;
    const double E = OE.EccentricAnomaly;
    const D3 t = normalised({a * std::sin(E), 0.0, b * std::cos(E)});
    if (t.x == 0.0 && t.z == 0.0) return OE.EccentricAnomaly;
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
    return toF(orbitToWorld(p, 0.0, OE));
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
