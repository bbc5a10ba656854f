#include "flight/KeplerMath.h"

#include <numbers>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using ZelvarG::KeplerMath;
using ZelvarG::OrbitalElements;
using zelvar::Vec3;

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
// A small planet of the game's scale: 600 km radius, μ about 3.5e12 m³/s².
const float kMu = 5.2915793e22f * 6.67408e-11f;

struct DVec {
    double x, y, z;
};

double len(DVec v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
double len(Vec3 v) { return len(DVec{v.x, v.y, v.z}); }
double dist(Vec3 a, Vec3 b) { return len(DVec{double(a.x) - b.x, double(a.y) - b.y, double(a.z) - b.z}); }
Vec3 toF(DVec v) { return {float(v.x), float(v.y), float(v.z)}; }
/// World (x, y, z) is Kepler (x, z, y); the exchange is its own inverse.
Vec3 swapYZ(Vec3 v) { return {v.x, v.z, v.y}; }
DVec swapYZ(DVec v) { return {v.x, v.z, v.y}; }

/// Difference of two angles [deg] folded into [0, 180].
double angleGap(double a, double b) {
    double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

/// A textbook state: standard elements (right-handed frame, z the pole, eccentric anomaly
/// growing with time) to position and velocity in that frame, which is our Kepler frame.
struct State {
    DVec r, v;
};
State textbookState(double a, double e, double iDeg, double nodeDeg, double argDeg, double E, double mu) {
    const double i = iDeg * kDeg, O = nodeDeg * kDeg, w = argDeg * kDeg;
    const double b = a * std::sqrt(1 - e * e);
    const double xp = a * (std::cos(E) - e), yp = b * std::sin(E);
    const double k = std::sqrt(mu / a) / (1 - e * std::cos(E));
    const double vxp = -k * std::sin(E), vyp = k * std::sqrt(1 - e * e) * std::cos(E);
    const DVec P{std::cos(O) * std::cos(w) - std::sin(O) * std::sin(w) * std::cos(i),
                 std::sin(O) * std::cos(w) + std::cos(O) * std::sin(w) * std::cos(i), std::sin(w) * std::sin(i)};
    const DVec Q{-std::cos(O) * std::sin(w) - std::sin(O) * std::cos(w) * std::cos(i),
                 -std::sin(O) * std::sin(w) + std::cos(O) * std::cos(w) * std::cos(i), std::cos(w) * std::sin(i)};
    return {{xp * P.x + yp * Q.x, xp * P.y + yp * Q.y, xp * P.z + yp * Q.z},
            {vxp * P.x + vyp * Q.x, vxp * P.y + vyp * Q.y, vxp * P.z + vyp * Q.z}};
}

OrbitalElements elementsOfWorldState(Vec3 pos, Vec3 vel, float mu = kMu) {
    return KeplerMath::FindKeplarianOrbitalElements(swapYZ(pos), swapYZ(vel), mu, "Earth");
}

void expectAllFinite(const OrbitalElements& oe) {
    for (float f : {oe.Eccentricity, oe.SemiMajorAxis, oe.SemiMinorAxis, oe.Periapsis, oe.Apoapsis, oe.Inclination,
                    oe.LongitudeOfAscendingNode, oe.ArgumentOfPeriapsis, oe.TrueAnomaly, oe.EccentricAnomaly,
                    oe.OrbitalPeriod})
        EXPECT_TRUE(std::isfinite(f));
}

/// Relative accuracy of the axis that a float state allows: near escape speed the orbital energy
/// is a small difference of two large terms, which multiplies the float rounding of the state.
double axisTol(double e) { return 1e-6 + 3e-7 * (1 + e) / (1 - e); }

/// Elements to state and back must reproduce the state to the precision a float record allows:
/// angles held in float degrees give a few 1e-7 of the radius; the vis-viva speed loses up to
/// a few 1e-6 near the apoapsis of the most eccentric orbits.
void expectRoundTrip(Vec3 pos, Vec3 vel, const OrbitalElements& oe, float mu = kMu, double posTol = 2e-6,
                     double velTol = 5e-6, double velSlack = 1e-4) {
    const Vec3 p = KeplerMath::PositionFromEllipticalOrbitalElements(oe);
    const Vec3 v = KeplerMath::VelocityFromOrbitalElements(oe, mu);
    EXPECT_LE(dist(p, pos), posTol * len(pos)) << "position " << p.x << "," << p.y << "," << p.z;
    EXPECT_LE(dist(v, vel), velTol * len(vel) + velSlack) << "velocity " << v.x << "," << v.y << "," << v.z;
}

} // namespace

TEST(KeplerMath, GravitationalConstant) {
    KeplerMath::G = 1.0f;
    KeplerMath::resetStatics();
    EXPECT_EQ(KeplerMath::G, 6.67408e-11f);
}

// Many bound orbits built by the textbook construction: the elements of each state carry the
// same shape and orientation, and turn back into the same state.
TEST(KeplerMath, RandomBoundOrbitsRoundTrip) {
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<double> ecc(0.01, 0.95), inc(0.0, 180.0), ang(0.0, 360.0), anom(-std::numbers::pi, std::numbers::pi),
        peri(6.5e5, 4e6);
    double worstPos = 0, worstVel = 0;
    for (int n = 0; n < 3000; ++n) {
        const double e = ecc(rng), q = peri(rng), a = q / (1 - e);
        double i = inc(rng);
        if (n % 10 == 0) i = 0.0;
        if (n % 10 == 5) i = 180.0;
        if (n % 10 == 7) i = 90.0;
        if (n % 10 == 3) i = 1e-5;          // nearly equatorial: a node vector of tiny length
        if (n % 10 == 8) i = 180.0 - 1e-5;
        const double O = ang(rng), w = ang(rng), E = anom(rng);
        State s = textbookState(a, e, i, O, w, E, kMu);
        if (i == 0.0 || i == 180.0) s.r.z = s.v.z = 0.0; // exactly in the world's x-z plane
        const Vec3 pos = toF(swapYZ(s.r)), vel = toF(swapYZ(s.v));
        SCOPED_TRACE(testing::Message() << "n=" << n << " e=" << e << " a=" << a << " i=" << i << " O=" << O
                                        << " w=" << w << " E=" << E);

        const OrbitalElements oe = elementsOfWorldState(pos, vel);
        expectAllFinite(oe);
        EXPECT_EQ(oe.ReferencePlanet, "Earth");
        EXPECT_NEAR(oe.Eccentricity, e, 2e-6);
        EXPECT_NEAR(oe.SemiMajorAxis, a, axisTol(e) * a);
        EXPECT_NEAR(oe.Periapsis, q, 2e-6 * q);
        EXPECT_NEAR(oe.Apoapsis, a * (1 + e), axisTol(e) * a * (1 + e));
        EXPECT_NEAR(oe.SemiMinorAxis, a * std::sqrt(1 - e * e), axisTol(e) * a);
        EXPECT_NEAR(oe.OrbitalPeriod, 2 * std::numbers::pi * std::sqrt(a * a * a / kMu), 1.5 * axisTol(e) * oe.OrbitalPeriod);
        EXPECT_NEAR(oe.Inclination, i, 1e-4);
        EXPECT_EQ(oe.TrueAnomaly, 0.0f);
        EXPECT_GE(oe.LongitudeOfAscendingNode, 0.0f);
        EXPECT_LE(oe.LongitudeOfAscendingNode, 360.0f);
        EXPECT_GE(oe.ArgumentOfPeriapsis, 0.0f);
        EXPECT_LE(oe.ArgumentOfPeriapsis, 360.0f);
        // The game's eccentric anomaly runs the other way round.
        EXPECT_NEAR(oe.EccentricAnomaly, -E, 2e-5 / e);
        if (i > 1.0 && i < 179.0) {
            EXPECT_LT(angleGap(oe.LongitudeOfAscendingNode, O), 1e-3);
            EXPECT_LT(angleGap(oe.ArgumentOfPeriapsis, w), 2e-3 / e);
        } else if (i == 0.0) {
            EXPECT_EQ(oe.LongitudeOfAscendingNode, 0.0f);
            EXPECT_LT(angleGap(oe.ArgumentOfPeriapsis, O + w), 2e-3 / e);
        } else if (i == 180.0) {
            EXPECT_EQ(oe.LongitudeOfAscendingNode, 0.0f);
            EXPECT_LT(angleGap(oe.ArgumentOfPeriapsis, w - O), 2e-3 / e);
        }

        const Vec3 p = KeplerMath::PositionFromEllipticalOrbitalElements(oe);
        const Vec3 v = KeplerMath::VelocityFromOrbitalElements(oe, kMu);
        worstPos = std::max(worstPos, dist(p, pos) / len(pos));
        worstVel = std::max(worstVel, dist(v, vel) / len(vel));
        expectRoundTrip(pos, vel, oe);
        if (HasFatalFailure() || HasFailure()) break;
    }
    RecordProperty("worst_relative_position_error", (std::ostringstream() << worstPos).str());
    RecordProperty("worst_relative_velocity_error", (std::ostringstream() << worstVel).str());
}

// Periapsis at world (r, 0, 0), velocity tilted 30° from world z toward y.
TEST(KeplerMath, StateAtPeriapsis) {
    for (double e : {0.0, 0.01, 0.3, 0.7, 0.95}) {
        for (double r : {7e5, 3.2e6}) {
            SCOPED_TRACE(testing::Message() << "e=" << e << " r=" << r);
            const double speed = std::sqrt(kMu * (1 + e) / r);
            const Vec3 pos{float(r), 0, 0};
            const Vec3 vel{0, float(speed * 0.5), float(speed * std::sqrt(0.75))};
            const OrbitalElements oe = elementsOfWorldState(pos, vel);
            const double a = r / (1 - e);
            EXPECT_NEAR(oe.Eccentricity, e, 1e-6);
            EXPECT_NEAR(oe.Periapsis, r, 1e-6 * r);
            EXPECT_NEAR(oe.SemiMajorAxis, a, axisTol(e) * a);
            EXPECT_NEAR(oe.Apoapsis, r * (1 + e) / (1 - e), axisTol(e) * a * (1 + e));
            EXPECT_NEAR(oe.SemiMinorAxis, oe.SemiMajorAxis * std::sqrt(1 - e * e), 1e-6 * a);
            EXPECT_NEAR(oe.Inclination, 30.0, 1e-4);
            EXPECT_EQ(oe.LongitudeOfAscendingNode, 0.0f);
            if (e > 0) {
                EXPECT_EQ(oe.ArgumentOfPeriapsis, 0.0f);
                EXPECT_EQ(oe.EccentricAnomaly, 0.0f);
                EXPECT_TRUE(std::signbit(oe.EccentricAnomaly)) << "periapsis gives -0";
            }
            EXPECT_NEAR(oe.OrbitalPeriod, 2 * std::numbers::pi * std::sqrt(std::pow(double(oe.SemiMajorAxis), 3) / kMu),
                        1e-6 * oe.OrbitalPeriod);
            expectRoundTrip(pos, vel, oe);
        }
    }
}

TEST(KeplerMath, EccentricAnomalyIsPositiveWhileApproachingPeriapsis) {
    for (double trueAnomaly : {-170.0, -120.0, -60.0, -5.0, 5.0, 60.0, 120.0, 170.0}) {
        SCOPED_TRACE(trueAnomaly);
        const double e = 0.4, a = 2e6, p = a * (1 - e * e), nu = trueAnomaly * kDeg;
        const double r = p / (1 + e * std::cos(nu));
        // An equatorial, prograde orbit with periapsis on world +x; ν > 0 moves away from it.
        const double vr = std::sqrt(kMu / p) * e * std::sin(nu), vt = std::sqrt(kMu / p) * (1 + e * std::cos(nu));
        const DVec rk{r * std::cos(nu), r * std::sin(nu), 0};
        const DVec vk{vr * std::cos(nu) - vt * std::sin(nu), vr * std::sin(nu) + vt * std::cos(nu), 0};
        const Vec3 pos = toF(swapYZ(rk)), vel = toF(swapYZ(vk));
        const OrbitalElements oe = elementsOfWorldState(pos, vel);
        if (trueAnomaly < 0) {
            EXPECT_GT(oe.EccentricAnomaly, 0.0f);
        } else {
            EXPECT_LT(oe.EccentricAnomaly, 0.0f);
        }
        const double E = 2 * std::atan(std::sqrt((1 - e) / (1 + e)) * std::tan(nu / 2));
        EXPECT_NEAR(oe.EccentricAnomaly, -E, 1e-5);
        expectRoundTrip(pos, vel, oe);

        // One second of flight under gravity (a leapfrog step) makes E smaller.
        const double dt = 1.0;
        auto accel = [](DVec x) {
            const double l = len(x), k = -double(kMu) / (l * l * l);
            return DVec{x.x * k, x.y * k, x.z * k};
        };
        const DVec a0 = accel(rk);
        const DVec vh{vk.x + a0.x * dt / 2, vk.y + a0.y * dt / 2, vk.z + a0.z * dt / 2};
        const DVec r1{rk.x + vh.x * dt, rk.y + vh.y * dt, rk.z + vh.z * dt};
        const DVec a1 = accel(r1);
        const DVec v1{vh.x + a1.x * dt / 2, vh.y + a1.y * dt / 2, vh.z + a1.z * dt / 2};
        const OrbitalElements next = elementsOfWorldState(toF(swapYZ(r1)), toF(swapYZ(v1)));
        EXPECT_LT(next.EccentricAnomaly, oe.EccentricAnomaly);
        const double rate = std::sqrt(kMu / (a * a * a)) / (1 - e * std::cos(E));
        EXPECT_NEAR(oe.EccentricAnomaly - next.EccentricAnomaly, rate * dt, 0.01 * rate * dt);
    }
}

TEST(KeplerMath, HyperbolicState) {
    const double r = 8e5;
    for (double factor : {1.05, 1.5, 3.0}) {
        SCOPED_TRACE(factor);
        const double speed = factor * std::sqrt(2 * kMu / r);
        const OrbitalElements oe = elementsOfWorldState({0, 0, float(-r)}, {float(speed), 0, 0});
        const double h = r * speed, e = h * h / (kMu * r) - 1, a = kMu / (speed * speed - 2 * kMu / r);
        EXPECT_GT(oe.Eccentricity, 1.0f);
        EXPECT_NEAR(oe.Eccentricity, e, 1e-6 * e);
        EXPECT_NEAR(oe.SemiMajorAxis, a, 1e-5 * a);
        EXPECT_GT(oe.SemiMajorAxis, 0.0f);
        EXPECT_NEAR(oe.Periapsis, r, 1e-5 * r);
        EXPECT_LT(oe.Apoapsis, 0.0f);
        EXPECT_NEAR(oe.Apoapsis, -a * (1 + e), 1e-5 * a * (1 + e));
        EXPECT_NEAR(oe.SemiMinorAxis, a * std::sqrt(e * e - 1), 1e-5 * a * e);
        EXPECT_TRUE(std::isnan(oe.OrbitalPeriod));
        EXPECT_NEAR(oe.Inclination, 0.0, 1e-6);
    }
}

TEST(KeplerMath, EccentricityVectorOfLengthOneGivesInfiniteAxis) {
    // μ = 2, r = 1, v = 2 at right angles: e⃗ = (1, 0, 0) exactly, and the energy is zero.
    const OrbitalElements oe = KeplerMath::FindKeplarianOrbitalElements({1, 0, 0}, {0, 2, 0}, 2.0f, "P");
    EXPECT_TRUE(std::isinf(oe.SemiMajorAxis));
    EXPECT_GT(oe.SemiMajorAxis, 0.0f);
    // The signed axis shows through the apoapsis and the period: +∞, not -∞ and not a number.
    EXPECT_EQ(oe.Apoapsis, std::numeric_limits<float>::infinity());
    EXPECT_EQ(oe.OrbitalPeriod, std::numeric_limits<float>::infinity());
    EXPECT_EQ(oe.Eccentricity, 1.0f);
    EXPECT_EQ(oe.Inclination, 0.0f);
}

// The trajectories the formulas leave open still get finite, self-consistent elements.
TEST(KeplerMath, EquatorialOrbits) {
    struct Case {
        const char* name;
        Vec3 pos, vel;
        float inclination, argument;
    };
    const float v = 2600.0f;
    const Case cases[] = {
        // World z is Kepler Y: moving toward +z from +x is prograde about world y.
        {"prograde, periapsis +x", {7e5f, 0, 0}, {0, 0, v}, 0.0f, 0.0f},
        {"prograde, periapsis +z", {0, 0, 7e5f}, {-v, 0, 0}, 0.0f, 90.0f},
        {"prograde, periapsis -x", {-7e5f, 0, 0}, {0, 0, -v}, 0.0f, 180.0f},
        {"retrograde, periapsis +x", {7e5f, 0, 0}, {0, 0, -v}, 180.0f, 0.0f},
        {"retrograde, periapsis +z", {0, 0, 7e5f}, {v, 0, 0}, 180.0f, 270.0f},
        {"retrograde, periapsis -z", {0, 0, -7e5f}, {-v, 0, 0}, 180.0f, 90.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OrbitalElements oe = elementsOfWorldState(c.pos, c.vel);
        expectAllFinite(oe);
        EXPECT_EQ(oe.Inclination, c.inclination);
        EXPECT_EQ(oe.LongitudeOfAscendingNode, 0.0f);
        EXPECT_NEAR(oe.ArgumentOfPeriapsis, c.argument, 1e-4);
        EXPECT_EQ(oe.EccentricAnomaly, 0.0f);
        expectRoundTrip(c.pos, c.vel, oe);
        // The periapsis marker point lies along the starting position.
        const Vec3 peri = KeplerMath::OrbitToWorldPosition({-oe.Periapsis, 0, 0}, oe);
        EXPECT_LE(dist(peri, c.pos), 1e-6 * len(c.pos));
    }
}

// On a small scale a slightly tilted orbit has a node vector shorter than the normalising
// threshold; it keeps its own direction rather than the equatorial default.
TEST(KeplerMath, TinyNodeVectorKeepsItsDirection) {
    struct Case {
        Vec3 pos, vel;
        float node;
    };
    const Case cases[] = {
        {{1, 0, 0}, {0, 1e-6f, 1.1f}, 0.0f},
        {{0, 0, 1}, {-1.1f, 1e-6f, 0}, 90.0f},
        {{0, 0, 1}, {-1.1f, -1e-6f, 0}, 270.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        const OrbitalElements oe = elementsOfWorldState(c.pos, c.vel, 1.0f);
        expectAllFinite(oe);
        EXPECT_GT(oe.Inclination, 0.0f);
        EXPECT_LT(oe.Inclination, 1e-3f);
        EXPECT_NEAR(oe.LongitudeOfAscendingNode, c.node, 1e-3);
        expectRoundTrip(c.pos, c.vel, oe, 1.0f);
    }
}

TEST(KeplerMath, CircularOrbits) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    // Exactly circular: μ = r·v² with r = 4, v = 0.5, and e⃗ comes out exactly zero.
    {
        const Vec3 pos{4, 0, 0}, vel{0, 0, 0.5f};
        const OrbitalElements oe = elementsOfWorldState(pos, vel, 1.0f);
        expectAllFinite(oe);
        EXPECT_EQ(oe.Eccentricity, 0.0f);
        EXPECT_EQ(oe.SemiMajorAxis, 4.0f);
        EXPECT_EQ(oe.Periapsis, 4.0f);
        EXPECT_EQ(oe.Apoapsis, 4.0f);
        EXPECT_EQ(oe.ArgumentOfPeriapsis, 0.0f);
        EXPECT_EQ(oe.EccentricAnomaly, 0.0f);
        expectRoundTrip(pos, vel, oe, 1.0f);
    }
    // Circular speed at random positions and planes, in and out of the equator.
    for (int n = 0; n < 300; ++n) {
        SCOPED_TRACE(n);
        DVec r{unit(rng), unit(rng), unit(rng)};
        if (n % 3 == 0) r.y = 0; // equatorial
        const double rl = len(r), radius = 6.5e5 + 3e6 * std::fabs(unit(rng));
        r = {r.x / rl * radius, r.y / rl * radius, r.z / rl * radius};
        DVec t{unit(rng), unit(rng), unit(rng)};
        if (n % 3 == 0) t.y = 0;
        const double td = (t.x * r.x + t.y * r.y + t.z * r.z) / (radius * radius);
        t = {t.x - td * r.x, t.y - td * r.y, t.z - td * r.z};
        const double tl = len(t), speed = std::sqrt(kMu / radius);
        const Vec3 pos = toF(r), vel = toF(DVec{t.x / tl * speed, t.y / tl * speed, t.z / tl * speed});
        const OrbitalElements oe = elementsOfWorldState(pos, vel);
        expectAllFinite(oe);
        EXPECT_LT(oe.Eccentricity, 1e-5f);
        expectRoundTrip(pos, vel, oe);
    }
}

TEST(KeplerMath, RadialMotion) {
    struct Case {
        const char* name;
        Vec3 pos, vel;
        float anomalySign; // +1 approaching periapsis (the centre), -1 leaving it
    };
    const Case cases[] = {
        {"at rest on the equator", {7e5f, 0, 0}, {0, 0, 0}, -1},
        {"at rest off the equator", {3e5f, 4e5f, -5e5f}, {0, 0, 0}, -1},
        {"at rest over the pole", {0, 7e5f, 0}, {0, 0, 0}, -1},
        {"at rest under the pole", {0, -7e5f, 0}, {0, 0, 0}, -1},
        {"rising over the pole", {0, 7e5f, 0}, {0, 900, 0}, -1},
        {"falling on the equator", {0, 0, -7e5f}, {0, 0, 300}, 1},
        {"rising off the equator", {3e5f, 4e5f, 5e5f}, {30, 40, 50}, -1},
        {"falling off the equator", {3e5f, 4e5f, 5e5f}, {-300, -400, -500}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OrbitalElements oe = elementsOfWorldState(c.pos, c.vel);
        expectAllFinite(oe);
        EXPECT_EQ(oe.Eccentricity, 1.0f);
        EXPECT_EQ(oe.Periapsis, 0.0f);
        EXPECT_EQ(oe.SemiMinorAxis, 0.0f);
        const double r = len(c.pos), v2 = len(c.vel) * len(c.vel);
        EXPECT_NEAR(oe.SemiMajorAxis, kMu / (2 * kMu / r - v2), 1e-6 * r);
        EXPECT_EQ(std::signbit(oe.EccentricAnomaly), c.anomalySign < 0);
        // Finite position, and back to the same state (the speed from vis-viva is ill-conditioned
        // at rest, where it is the square root of a rounding error).
        expectRoundTrip(c.pos, c.vel, oe, kMu, 2e-6, 1e-5, 1e-3);
        EXPECT_LE(len(KeplerMath::VelocityFromOrbitalElements(oe, kMu)), len(c.vel) + 1.0);
    }
}

// The rotation that turns orbit-plane coordinates into world offsets is R_y(90° − Ω)·R_z(−i)·R_y(90° − ω).
TEST(KeplerMath, OrbitToWorldPositionIsTheEulerRotation) {
    auto ry = [](double t, DVec v) {
        return DVec{v.x * std::cos(t) + v.z * std::sin(t), v.y, -v.x * std::sin(t) + v.z * std::cos(t)};
    };
    auto rz = [](double t, DVec v) {
        return DVec{v.x * std::cos(t) - v.y * std::sin(t), v.x * std::sin(t) + v.y * std::cos(t), v.z};
    };
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> ang(0.0f, 360.0f), inc(0.0f, 180.0f), coord(-1e6f, 1e6f);
    for (int n = 0; n < 200; ++n) {
        OrbitalElements oe;
        oe.LongitudeOfAscendingNode = ang(rng);
        oe.ArgumentOfPeriapsis = ang(rng);
        oe.Inclination = n % 4 == 0 ? -inc(rng) : inc(rng);
        const Vec3 point{coord(rng), 123.0f, coord(rng)}; // the middle component is ignored
        const double O = oe.LongitudeOfAscendingNode * kDeg, w = oe.ArgumentOfPeriapsis * kDeg,
                     i = oe.Inclination * kDeg;
        const DVec expected = ry(std::numbers::pi / 2 - O, rz(-i, ry(std::numbers::pi / 2 - w, DVec{point.x, 0, point.z})));
        const Vec3 got = KeplerMath::OrbitToWorldPosition(point, oe);
        EXPECT_LE(dist(got, toF(expected)), 1e-6 * len(point)) << n;
    }
}

TEST(KeplerMath, EccentricAnomalyAfterTime2AdvancesAtTheVisVivaRate) {
    struct Case {
        float a, b, E, time, distance;
    };
    const Case cases[] = {
        {1e6f, 1e6f, 0.5f, 10.0f, 1e6f},         // circle: the mean motion
        {1e6f, 1e6f, -2.0f, 250.0f, 1e6f},
        {2e6f, 1.6e6f, 1.0f, 30.0f, 1.3e6f},     // ellipse: the formula, not Kepler's equation
        {2e6f, 1.6e6f, -3.0f, 5.0f, 3.1e6f},
        {2e6f, 1.6e6f, 0.0f, 0.0f, 1.3e6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.E << " " << c.time);
        OrbitalElements oe;
        oe.SemiMajorAxis = c.a;
        oe.SemiMinorAxis = c.b;
        oe.EccentricAnomaly = c.E;
        const double speed = std::sqrt((2.0 / c.distance - 1.0 / c.a) * double(kMu));
        const double expected = c.E - speed / c.a * c.time;
        const float got = KeplerMath::EccentricAnomalyAfterTime2(oe, c.time, c.distance, kMu);
        EXPECT_NEAR(got, expected, 1e-6 * std::max(1.0, std::fabs(expected)));
        if (c.a == c.b) {
            EXPECT_NEAR(got, c.E - std::sqrt(kMu / std::pow(double(c.a), 3)) * c.time, 1e-6);
        }
    }
    // No tangent (both axes zero): E stays.
    OrbitalElements empty;
    empty.EccentricAnomaly = 1.25f;
    EXPECT_EQ(KeplerMath::EccentricAnomalyAfterTime2(empty, 100.0f, 1e6f, kMu), 1.25f);
}

// Warping a craft along its orbit moves it the way the orbit runs.
TEST(KeplerMath, WarpStepMatchesTheFlightDirection) {
    const State s = textbookState(1.2e6, 0.05, 35, 80, 10, 0.3, kMu);
    const Vec3 pos = toF(swapYZ(s.r)), vel = toF(swapYZ(s.v));
    OrbitalElements oe = elementsOfWorldState(pos, vel);
    const float dt = 2.0f;
    oe.EccentricAnomaly = KeplerMath::EccentricAnomalyAfterTime2(oe, dt, float(len(pos)), kMu);
    const Vec3 moved = KeplerMath::PositionFromEllipticalOrbitalElements(oe);
    const Vec3 integrated = pos + vel * dt;
    EXPECT_LT(dist(moved, integrated), 0.1 * len(vel) * dt);
}

TEST(KeplerMath, OrbitalElementsAfterTime) {
    // For small eccentricities the series follows Kepler's equation closely.
    OrbitalElements oe;
    oe.Eccentricity = 0.05f;
    oe.OrbitalPeriod = 6000.0f;
    oe.SemiMajorAxis = 1e6f;
    for (float E0 : {-2.5f, -0.4f, 0.0f, 0.4f, 2.5f}) {
        for (float t : {0.0f, 300.0f, 1500.0f}) {
            SCOPED_TRACE(testing::Message() << E0 << " " << t);
            oe.EccentricAnomaly = E0;
            const OrbitalElements after = KeplerMath::OrbitalElementsAfterTime(oe, t);
            EXPECT_EQ(after.SemiMajorAxis, 0.0f);
            EXPECT_EQ(after.Eccentricity, 0.0f);
            EXPECT_EQ(after.ReferencePlanet, "");
            // Reference: textbook anomaly (-E), advanced on Kepler's equation.
            const double e = 0.05, Es = -double(E0);
            const double M = Es - e * std::sin(Es) + 2 * std::numbers::pi * t / 6000.0;
            double E = M;
            for (int k = 0; k < 30; ++k) E -= (E - e * std::sin(E) - M) / (1 - e * std::cos(E));
            const double nu = 2 * std::atan2(std::sqrt(1 + e) * std::sin(E / 2), std::sqrt(1 - e) * std::cos(E / 2));
            EXPECT_LT(angleGap(-after.EccentricAnomaly / kDeg, E / kDeg), 0.02);
            // The stored true anomaly is signed like the mean-anomaly step: with the motion when E < 0.
            EXPECT_LT(angleGap(after.TrueAnomaly / kDeg, (E0 < 0 ? nu : -nu) / kDeg), 0.02);
        }
    }
}

TEST(KeplerMath, RemainingOperations) {
    OrbitalElements oe;
    oe.Eccentricity = 0.5f;
    oe.SemiMajorAxis = 2.0f;
    oe.SemiMinorAxis = std::sqrt(3.0f);
    oe.Periapsis = 1.0f;
    oe.OrbitalPeriod = 100.0f;
    oe.EccentricAnomaly = 1.0f;

    // n' = 2π·10/100; E − (n' + n'·e·cos E / 1.05)
    const double n = 2 * std::numbers::pi * 0.1;
    EXPECT_NEAR(KeplerMath::EccentricAnomalyAfterTime(oe, 10.0f), 1.0 - (n + n * 0.5 * std::cos(1.0) / 1.05), 1e-6);

    // ν = 0: r = 1, k = 3/4, p = (1·0.5 − 1)/0.25 = −2; with no rotation p maps to world −x·(−1).
    oe.TrueAnomaly = 0.0f;
    Vec3 p = KeplerMath::PositionFromOrbitalElements(oe);
    EXPECT_NEAR(p.x, 2.0f, 1e-5f);
    EXPECT_NEAR(p.y, 0.0f, 1e-6f);
    EXPECT_NEAR(p.z, 0.0f, 1e-6f);

    EXPECT_NEAR(KeplerMath::VelocityMagnitudeFromOrbitalElements(oe, 8.0f, 1.0f), std::sqrt(12.0), 1e-5);

    const Vec3 turned = KeplerMath::RotateRadians({1, 5, 0}, float(std::numbers::pi / 2));
    EXPECT_NEAR(turned.x, 0.0f, 1e-6f);
    EXPECT_EQ(turned.y, 0.0f);
    EXPECT_NEAR(turned.z, 1.0f, 1e-6f);
    const Vec3 turned2 = KeplerMath::RotateRadians({0, 0, 2}, float(std::numbers::pi / 6));
    EXPECT_NEAR(turned2.x, -1.0f, 1e-6f);
    EXPECT_NEAR(turned2.z, std::sqrt(3.0f), 1e-6f);

    const Vec3 c = KeplerMath::Cross({1, 2, 3}, {-4, 5, 0.5f});
    EXPECT_FLOAT_EQ(c.x, 2 * 0.5f - 3 * 5);
    EXPECT_FLOAT_EQ(c.y, 3 * -4.0f - 1 * 0.5f);
    EXPECT_FLOAT_EQ(c.z, 1 * 5 - 2 * -4.0f);
}

namespace {

/// Orbit-plane (p, s) to a world offset by the Euler rotation R_y(90° − Ω)·R_z(−i)·R_y(90° − ω),
/// with the library's trigonometry.
DVec eulerToWorld(const OrbitalElements& oe, double p, double s) {
    auto ry = [](double t, DVec v) {
        return DVec{v.x * std::cos(t) + v.z * std::sin(t), v.y, -v.x * std::sin(t) + v.z * std::cos(t)};
    };
    auto rz = [](double t, DVec v) {
        return DVec{v.x * std::cos(t) - v.y * std::sin(t), v.x * std::sin(t) + v.y * std::cos(t), v.z};
    };
    const double O = oe.LongitudeOfAscendingNode * kDeg, w = oe.ArgumentOfPeriapsis * kDeg, i = oe.Inclination * kDeg;
    return ry(std::numbers::pi / 2 - O, rz(-i, ry(std::numbers::pi / 2 - w, DVec{p, 0, s})));
}

/// Position and velocity of closed elements, computed directly from their definition.
State referenceState(const OrbitalElements& oe, double mu) {
    const double a = oe.SemiMajorAxis, b = oe.SemiMinorAxis, c = std::fabs(a - double(oe.Periapsis));
    const double E = oe.EccentricAnomaly;
    const double p = c - a * std::cos(E), s = b * std::sin(E);
    const double tx = a * std::sin(E), tz = b * std::cos(E), tl = std::sqrt(tx * tx + tz * tz);
    const double speed = std::sqrt((2 / std::sqrt(p * p + s * s) - 1 / a) * mu);
    const DVec w = eulerToWorld(oe, tx / tl, tz / tl);
    return {eulerToWorld(oe, p, s), {-speed * w.x, -speed * w.y, -speed * w.z}};
}

/// Distance of two doubles in units in the last place of the second.
double ulpsApart(double got, double want) {
    if (got == want) return 0;
    const double ulp = std::nextafter(std::fabs(want), std::numeric_limits<double>::infinity()) - std::fabs(want);
    return std::fabs(got - want) / ulp;
}

} // namespace

TEST(KeplerMath, TrigonometryMatchesTheLibrary) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    // Where an argument is zero, infinite or not a number: the library's value, sign of zero included.
    const double special[] = {0.0, -0.0, inf, -inf, nan};
    const double any[] = {0.0, -0.0, inf, -inf, nan, 1.0, -1.0, 3e-300, -7e250};
    for (double s : special) {
        for (double o : any) {
            for (auto [y, x] : {std::pair{s, o}, std::pair{o, s}}) {
                const double got = KeplerMath::Atan2(y, x), want = std::atan2(y, x);
                if (std::isnan(want)) {
                    EXPECT_TRUE(std::isnan(got)) << y << ", " << x;
                } else {
                    EXPECT_EQ(got, want) << y << ", " << x;
                    EXPECT_EQ(std::signbit(got), std::signbit(want)) << y << ", " << x;
                }
            }
        }
    }

    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> mant(1.0, 10.0), expo(-30.0, 30.0), unit(-1.0, 1.0);
    auto wide = [&] { return (unit(rng) < 0 ? -1.0 : 1.0) * mant(rng) * std::pow(10.0, expo(rng)); };
    // Across magnitudes and all octants, and next to the two ratios where the reduction switches
    // (tan 15° and 1).
    double worstAtan = 0;
    for (int n = 0; n < 200000; ++n) {
        double y = wide(), x = wide();
        if (n % 4 == 1) y = x * 0.2679491924311228 * (1 + 1e-15 * unit(rng));
        if (n % 4 == 2) y = x * (1 + 1e-15 * unit(rng));
        if (n % 8 == 3) x = -x;
        worstAtan = std::max(worstAtan, ulpsApart(KeplerMath::Atan2(y, x), std::atan2(y, x)));
    }
    EXPECT_LE(worstAtan, 4.0);

    // sin and cos to about 1e-16 absolute over the range the conversions take fast, including
    // next to every quadrant boundary; the library's own values beyond it.
    double worstSinCos = 0;
    for (int n = 0; n < 200000; ++n) {
        double x = n % 2 ? 20.0 * unit(rng) : 99999.0 * unit(rng);
        const double quarter = std::numbers::pi / 2;
        if (n % 3 == 0) x = std::nextafter(std::round(x / quarter) * quarter, n % 6 ? inf : -inf);
        if (n % 5 == 0) x = (std::round(x / quarter - 0.5) + 0.5) * quarter; // between quadrants
        double s, c;
        KeplerMath::SinCos(x, s, c);
        worstSinCos = std::max({worstSinCos, std::fabs(s - std::sin(x)), std::fabs(c - std::cos(x))});
    }
    EXPECT_LE(worstSinCos, 3e-16);
    for (double x : {1e5, -1e5, 3.7e9, -1e300, inf, nan}) {
        double s, c;
        KeplerMath::SinCos(x, s, c);
        EXPECT_EQ(std::isnan(s), std::isnan(std::sin(x))) << x;
        if (!std::isnan(s)) {
            EXPECT_EQ(s, std::sin(x)) << x;
            EXPECT_EQ(c, std::cos(x)) << x;
        }
    }
    double s, c;
    KeplerMath::SinCos(-0.0, s, c);
    EXPECT_TRUE(std::signbit(s));
    EXPECT_EQ(c, 1.0);
    RecordProperty("worst_atan2_ulps", (std::ostringstream() << worstAtan).str());
    RecordProperty("worst_sincos_error", (std::ostringstream() << worstSinCos).str());
}

// Position and velocity of one set of elements share their rotation; elements that differ in
// any angle, or in the anomaly alone, must get their own.
TEST(KeplerMath, ConsecutiveConversionsUseTheirOwnElements) {
    OrbitalElements base;
    base.SemiMajorAxis = 2e6f;
    base.Eccentricity = 0.3f;
    base.Periapsis = 1.4e6f;
    base.SemiMinorAxis = float(2e6 * std::sqrt(1 - 0.09));
    base.Inclination = 30.0f;
    base.LongitudeOfAscendingNode = 40.0f;
    base.ArgumentOfPeriapsis = 50.0f;
    base.EccentricAnomaly = 1.0f;
    struct Case {
        const char* name;
        float OrbitalElements::*field;
        float value;
    };
    const Case cases[] = {
        {"argument of periapsis", &OrbitalElements::ArgumentOfPeriapsis, 50.5f},
        {"ascending node", &OrbitalElements::LongitudeOfAscendingNode, 220.0f},
        {"inclination", &OrbitalElements::Inclination, 150.0f},
        {"inclination of the other sign", &OrbitalElements::Inclination, -30.0f},
        {"anomaly only", &OrbitalElements::EccentricAnomaly, -2.0f},
        {"the same elements", &OrbitalElements::EccentricAnomaly, 1.0f},
    };
    for (const Case& c : cases) {
        OrbitalElements other = base;
        other.*c.field = c.value;
        for (bool baseFirst : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.name << (baseFirst ? ", after the base" : ", before the base"));
            const OrbitalElements& first = baseFirst ? base : other;
            const OrbitalElements& second = baseFirst ? other : base;
            KeplerMath::PositionFromEllipticalOrbitalElements(first);
            KeplerMath::VelocityFromOrbitalElements(first, kMu);
            // Velocity first this time, then position, then a velocity again.
            const Vec3 v = KeplerMath::VelocityFromOrbitalElements(second, kMu);
            const Vec3 p = KeplerMath::PositionFromEllipticalOrbitalElements(second);
            const Vec3 v2 = KeplerMath::VelocityFromOrbitalElements(second, kMu);
            const State want = referenceState(second, kMu);
            EXPECT_LE(dist(p, toF(want.r)), 3e-7 * len(want.r));
            EXPECT_LE(dist(v, toF(want.v)), 3e-7 * len(want.v));
            EXPECT_EQ(dist(v, v2), 0.0);
        }
    }
}

// Nearly circular orbits in and next to the equatorial plane: the state comes back, whatever the
// ill-defined periapsis direction turns out to be.
TEST(KeplerMath, NearlyCircularOrbitsRoundTrip) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> ang(0.0, 360.0), anom(-std::numbers::pi, std::numbers::pi);
    for (double e : {1e-9, 1e-7, 1e-5, 1e-3}) {
        for (double i : {0.0, 1e-4, 45.0, 180.0 - 1e-4, 180.0}) {
            for (int n = 0; n < 20; ++n) {
                const double a = 1.5e6, O = ang(rng), w = ang(rng), E = anom(rng);
                State s = textbookState(a, e, i, O, w, E, kMu);
                if (i == 0.0 || i == 180.0) s.r.z = s.v.z = 0.0;
                const Vec3 pos = toF(swapYZ(s.r)), vel = toF(swapYZ(s.v));
                SCOPED_TRACE(testing::Message() << "e=" << e << " i=" << i << " O=" << O << " w=" << w << " E=" << E);
                const OrbitalElements oe = elementsOfWorldState(pos, vel);
                expectAllFinite(oe);
                EXPECT_NEAR(oe.Eccentricity, e, 2e-6);
                EXPECT_NEAR(oe.SemiMajorAxis, a, 2e-6 * a);
                EXPECT_NEAR(oe.Inclination, i, 1e-4);
                expectRoundTrip(pos, vel, oe);
            }
        }
    }
}

// Hyperbolic states in tilted planes: shape and orientation as the textbook construction set them.
TEST(KeplerMath, HyperbolicStatesInTiltedPlanes) {
    struct Case {
        double e, q, i, O, w, trueAnomaly;
    };
    const Case cases[] = {
        {1.2, 8e5, 30, 40, 50, -60},  {1.2, 8e5, 30, 40, 50, 60},    {3.0, 1.5e6, 120, 300, 200, 20},
        {1.05, 7e5, 89, 10, 350, -30}, {2.0, 9e5, 1e-3, 0, 90, 45},  {1.5, 2e6, 179, 180, 270, -80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "e=" << c.e << " i=" << c.i << " nu=" << c.trueAnomaly);
        const double p = c.q * (1 + c.e), nu = c.trueAnomaly * kDeg, r = p / (1 + c.e * std::cos(nu));
        const double k = std::sqrt(kMu / p), xp = r * std::cos(nu), yp = r * std::sin(nu);
        const double vxp = -k * std::sin(nu), vyp = k * (c.e + std::cos(nu));
        const double I = c.i * kDeg, O = c.O * kDeg, w = c.w * kDeg;
        const DVec P{std::cos(O) * std::cos(w) - std::sin(O) * std::sin(w) * std::cos(I),
                     std::sin(O) * std::cos(w) + std::cos(O) * std::sin(w) * std::cos(I), std::sin(w) * std::sin(I)};
        const DVec Q{-std::cos(O) * std::sin(w) - std::sin(O) * std::cos(w) * std::cos(I),
                     -std::sin(O) * std::sin(w) + std::cos(O) * std::cos(w) * std::cos(I), std::cos(w) * std::sin(I)};
        const DVec rk{xp * P.x + yp * Q.x, xp * P.y + yp * Q.y, xp * P.z + yp * Q.z};
        const DVec vk{vxp * P.x + vyp * Q.x, vxp * P.y + vyp * Q.y, vxp * P.z + vyp * Q.z};
        const OrbitalElements oe = elementsOfWorldState(toF(swapYZ(rk)), toF(swapYZ(vk)));
        const double a = c.q / (c.e - 1);
        EXPECT_NEAR(oe.Eccentricity, c.e, 1e-6 * c.e);
        EXPECT_NEAR(oe.SemiMajorAxis, a, 1e-5 * a);
        EXPECT_NEAR(oe.Periapsis, c.q, 1e-5 * c.q);
        EXPECT_NEAR(oe.Apoapsis, -a * (1 + c.e), 1e-5 * a * (1 + c.e));
        EXPECT_TRUE(std::isnan(oe.OrbitalPeriod));
        EXPECT_NEAR(oe.Inclination, c.i, 1e-4);
        if (c.i > 1) {
            EXPECT_LT(angleGap(oe.LongitudeOfAscendingNode, c.O), 1e-3);
        }
        // Next to the equator only the longitude of periapsis (Ω + ω) is well defined.
        const bool tilted = c.i > 1;
        EXPECT_LT(angleGap(oe.ArgumentOfPeriapsis + (tilted ? 0.0 : oe.LongitudeOfAscendingNode), c.w + (tilted ? 0 : c.O)),
                  1e-3);
    }
}
