// Patched-conic prediction: the two-body solution against a fine numerical integration, the
// bodies' motion against the game's own stepping, and a Hohmann transfer to the Moon.
#include "flight/KeplerMath.h"
#include "flight/SolarSystem.h"
#include "flight/TrajectoryPrediction.h"

#include <numbers>
#include <gtest/gtest.h>

#include <cmath>

using zelvar::DVec3;
using ZelvarG::TrajectoryPrediction;
using End = TrajectoryPrediction::End;

namespace {


DVec3 unit(DVec3 v) { return v / v.magnitude(); }

// RK4 on the two-body problem with a small step: the reference the closed form must meet.
void integrate(double mu, DVec3& r, DVec3& v, double t, double h) {
    auto acc = [mu](DVec3 p) { return p * (-mu / std::pow(p.magnitude(), 3)); };
    for (double done = 0; done < t - 1e-9;) {
        const double s = std::min(h, t - done);
        const DVec3 k1v = acc(r), k1r = v;
        const DVec3 k2v = acc(r + k1r * (s / 2)), k2r = v + k1v * (s / 2);
        const DVec3 k3v = acc(r + k2r * (s / 2)), k3r = v + k2v * (s / 2);
        const DVec3 k4v = acc(r + k3r * s), k4r = v + k3v * s;
        r += (k1r + k2r * 2 + k3r * 2 + k4r) * (s / 6);
        v += (k1v + k2v * 2 + k3v * 2 + k4v) * (s / 6);
        done += s;
    }
}

class TrajectoryPredictionTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(ZelvarG::SolarSystem::load(ZelvarG::SolarSystem::defaultFile(), def, error)) << error;
        prediction = std::make_unique<TrajectoryPrediction>(TrajectoryPrediction::bodiesOf(def));
        earth = prediction->find("Earth");
        moon = prediction->find("Moon");
        ASSERT_GE(earth, 0);
        ASSERT_GE(moon, 0);
        mu = prediction->bodies()[std::size_t(earth)].mu;
    }

    /// A circular orbit of radius r1 in the Moon's plane and sense, at the point where a
    /// prograde burn at `tNode` reaches the Moon's distance opposite, `lead` radians ahead of the
    /// Moon. Returns the state at the node and the Hohmann burn.
    void hohmann(double r1, double tNode, double lead, DVec3& r, DVec3& v, double& dv) const {
        DVec3 pm, vm;
        double tArrive = tNode, r2 = 1.2e7;
        for (int i = 0; i < 4; ++i) {
            tArrive = tNode + std::numbers::pi * std::sqrt(std::pow((r1 + r2) / 2, 3) / mu);
            prediction->bodyState(moon, tArrive, pm, vm);
            r2 = pm.magnitude();
        }
        const DVec3 h = unit(DVec3::cross(pm, vm));
        // Ahead of the Moon by `lead` along its motion at arrival.
        const DVec3 ahead = unit(pm) * std::cos(lead) + unit(DVec3::cross(h, pm)) * std::sin(lead);
        r = ahead * -r1;
        v = unit(DVec3::cross(h, r)) * std::sqrt(mu / r1);
        dv = std::sqrt(mu / r1) * (std::sqrt(2 * r2 / (r1 + r2)) - 1);
    }

    ZelvarG::SolarSystemDef def;
    std::unique_ptr<TrajectoryPrediction> prediction;
    int earth = -1, moon = -1;
    double mu = 0;
};

} // namespace

TEST_F(TrajectoryPredictionTest, KeplerSolutionMatchesANumericalIntegration) {
    const struct {
        const char* what;
        DVec3 r, v;
        double t;
    } cases[] = {
        {"circular, quarter turn", {737100, 0, 0}, {0, 0, 0}, 0},
        {"eccentric, inclined, most of a turn", {737100, 20000, -5000}, {300, 2500, 1400}, 9000},
        {"eccentric, several turns", {800000, 0, 0}, {0, 2800, 0}, 40000},
        {"hyperbolic escape", {737100, 0, 0}, {0, 0, 3600}, 20000},
        {"falling almost straight in", {8.0e6, 0, 0}, {-3000, 5, 0}, 1000},
        {"backwards in time", {737100, 0, 0}, {0, 2600, 300}, -3000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DVec3 r0 = c.r, v0 = c.v;
        double t = c.t;
        if (v0.magnitude() == 0) {
            v0 = {0, std::sqrt(mu / r0.magnitude()), 0};
            t = 0.5 * std::numbers::pi * std::sqrt(std::pow(r0.magnitude(), 3) / mu);
        }
        DVec3 r, v;
        TrajectoryPrediction::propagate(mu, r0, v0, t, r, v);
        DVec3 rr = r0, vv = v0;
        if (t >= 0) integrate(mu, rr, vv, t, 0.5);
        else {
            // Backwards: integrate forward from the result and expect the start.
            rr = r;
            vv = v;
            integrate(mu, rr, vv, -t, 0.5);
            EXPECT_LT((rr - r0).magnitude(), 1.0);
            EXPECT_LT((vv - v0).magnitude(), 1e-3);
            continue;
        }
        EXPECT_LT((r - rr).magnitude(), 1.0) << "metres off";
        EXPECT_LT((v - vv).magnitude(), 1e-3) << "m/s off";
        if (c.v.magnitude() == 0) {
            EXPECT_NEAR(r.x, 0, 1.0);
            EXPECT_NEAR(r.y, 737100, 1.0);
        }
    }
}

TEST_F(TrajectoryPredictionTest, TheMoonMovesAsTheGameStepsIt) {
    // The game lowers the anomaly each frame by the vis-viva speed over a, and places the body
    // on its orbit from the anomaly; stepped here in double with 1 s frames for a day.
    const auto& b = prediction->bodies()[std::size_t(moon)];
    ZelvarG::OrbitalElements oe;
    oe.SemiMajorAxis = float(b.semiMajorAxis);
    oe.Eccentricity = float(b.eccentricity);
    oe.SemiMinorAxis = float(b.semiMajorAxis * std::sqrt(1 - b.eccentricity * b.eccentricity));
    oe.Periapsis = float(b.semiMajorAxis * (1 - b.eccentricity));
    oe.Inclination = float(b.inclination);
    oe.LongitudeOfAscendingNode = float(b.longitudeOfAscendingNode);
    oe.ArgumentOfPeriapsis = float(b.argumentOfPeriapsis);
    double E = b.eccentricAnomaly;
    const double a = b.semiMajorAxis, e = b.eccentricity;
    for (int s = 1; s <= 86400; ++s) {
        const double d = a * (1 - e * std::cos(E));
        E -= std::sqrt((2 / d - 1 / a) * mu) / a;
        if (s % 21600 != 0) continue;
        const zelvar::Vec3 p = ZelvarG::KeplerMath::OrbitToWorldPosition(
            zelvar::Vec3(float(a * e - a * std::cos(E)), 0, float(oe.SemiMinorAxis * std::sin(E))), oe);
        DVec3 r, v;
        prediction->bodyState(moon, s, r, v);
        SCOPED_TRACE(s);
        EXPECT_LT((r - DVec3(p.x, p.y, p.z)).magnitude(), 3000.0) << "of 12,000 km";
        DVec3 r1, v1, r0, v0;
        prediction->bodyState(moon, s + 1, r1, v1);
        prediction->bodyState(moon, s - 1, r0, v0);
        EXPECT_LT(((r1 - r0) / 2 - v).magnitude(), 0.2) << "velocity is the motion, of 580 m/s";
    }
}

TEST_F(TrajectoryPredictionTest, AHohmannBurnFromLowOrbitMeetsTheMoon) {
    const double r1 = 637100 + 100000;
    DVec3 r, v;
    double dv;
    hohmann(r1, 0, 0, r, v, dv);
    const DVec3 burn = TrajectoryPrediction::burnVector(r, v, dv, 0, 0);
    EXPECT_NEAR(DVec3::dot(burn, unit(v)), dv, 1e-9);
    const auto patches = prediction->predict(earth, r, v + burn, 0, 4 * 86400);
    ASSERT_GE(patches.size(), 2u);
    EXPECT_EQ(patches[0].body, earth);
    EXPECT_EQ(patches[0].end, End::Enter);
    EXPECT_EQ(patches[1].body, moon);
    // Aimed at the Moon's centre: the path runs into it.
    EXPECT_EQ(patches[1].end, End::Impact);
    EXPECT_LT(patches[1].periapsis, prediction->bodies()[std::size_t(moon)].radius);
    const double half = std::numbers::pi * std::sqrt(std::pow((r1 + 1.2e7) / 2, 3) / mu);
    EXPECT_NEAR(patches[1].t1, half, 0.1 * half) << "about half the transfer orbit";
}

TEST_F(TrajectoryPredictionTest, AFlybyPassesTheMoonAndReturnsToEarth) {
    const double r1 = 637100 + 100000;
    DVec3 r, v;
    double dv;
    // Arriving where the Moon will be somewhat later: it overtakes the craft, which swings
    // around its trailing side.
    hohmann(r1, 0, -0.22, r, v, dv);
    const auto patches = prediction->predict(earth, r, v + TrajectoryPrediction::burnVector(r, v, dv, 0, 0), 0, 6 * 86400);
    ASSERT_EQ(patches.size(), 3u);
    EXPECT_EQ(patches[0].end, End::Enter);
    EXPECT_EQ(patches[1].body, moon);
    EXPECT_EQ(patches[1].end, End::Exit);
    EXPECT_TRUE(patches[1].periapsisReached);
    EXPECT_GT(patches[1].periapsis, prediction->bodies()[std::size_t(moon)].radius);
    EXPECT_LT(patches[1].periapsis, prediction->bodies()[std::size_t(moon)].soi);
    EXPECT_LT(patches[1].apoapsis, 0) << "an open path around the Moon";
    EXPECT_EQ(patches[2].body, earth);
    // Continuity at the seams: the state at each patch's start is the previous one's end.
    for (std::size_t k = 1; k < patches.size(); ++k) {
        const auto& a = patches[k - 1];
        const auto& b = patches[k];
        EXPECT_DOUBLE_EQ(a.t1, b.t0);
        DVec3 re, ve, pc, vc;
        TrajectoryPrediction::propagate(prediction->bodies()[std::size_t(a.body)].mu, a.r0, a.v0, a.t1 - a.t0, re, ve);
        prediction->bodyState(moon, a.t1, pc, vc);
        const DVec3 shift = a.body == earth ? -pc : pc;
        EXPECT_LT((re + shift - b.r0).magnitude(), 1e-3);
        // At the seam the craft stands on the Moon's influence sphere.
        const double seam = a.body == moon ? re.magnitude() : b.r0.magnitude();
        EXPECT_NEAR(seam, prediction->bodies()[std::size_t(moon)].soi, 1.0);
    }
}

TEST_F(TrajectoryPredictionTest, ASmallBurnStaysAroundEarthWithTheVisVivaApoapsis) {
    const double r1 = 737100;
    const DVec3 r{r1, 0, 0}, v{0, std::sqrt(mu / r1), 0};
    const double dv = 200;
    const auto patches = prediction->predict(earth, r, v + TrajectoryPrediction::burnVector(r, v, dv, 0, 0), 0, 86400);
    ASSERT_EQ(patches.size(), 1u);
    EXPECT_EQ(patches[0].end, End::None);
    // Vis-viva: the new speed fixes a, the burn point is the periapsis.
    const double s = std::sqrt(mu / r1) + dv;
    const double a = 1 / (2 / r1 - s * s / mu);
    EXPECT_NEAR(patches[0].apoapsis, 2 * a - r1, 1e-6 * a);
    EXPECT_NEAR(patches[0].periapsis, r1, 1e-6 * r1);
    EXPECT_NEAR(patches[0].t1, 2 * std::numbers::pi * std::sqrt(a * a * a / mu), 1.0) << "one revolution";

    // A retrograde burn of the same size brings the periapsis under the ground.
    const auto down = prediction->predict(earth, r, v + TrajectoryPrediction::burnVector(r, v, -600, 0, 0), 0, 86400);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].end, End::Impact);
    DVec3 re, ve;
    TrajectoryPrediction::propagate(mu, down[0].r0, down[0].v0, down[0].t1, re, ve);
    EXPECT_NEAR(re.magnitude(), 637100, 1.0);
    // Normal and radial parts turn the plane and tilt the path, leaving the speed's size.
    const DVec3 b = TrajectoryPrediction::burnVector(r, v, 0, 30, 40);
    EXPECT_NEAR(b.magnitude(), 50, 1e-9);
    EXPECT_NEAR(DVec3::dot(b, unit(DVec3::cross(r, v))), 30, 1e-9);
    EXPECT_NEAR(DVec3::dot(b, unit(r)), 40, 1e-9) << "radial out";
}
