// The orbit points a tap is matched against, and the time the craft needs to reach each: checked
// against an independent two-body propagation (universal variables), on every kind of conic.
#include "flight/TrajectoryPrediction.h"
#include "flightui/OrbitPick.h"

#include <gtest/gtest.h>

#include <cmath>

using zelvar::DVec3;
using ZelvarG::OrbitPick;
using ZelvarG::TrajectoryPrediction;

namespace orbit_pick_test {

constexpr double kMu = 3.98e12, kR = 737100.0;

// Each sampled point gets its time from timeTo, and the craft is then propagated by that time from
// the starting state. Agreement therefore ties the geometry and the clock together, since the
// propagation does not use OrbitPick.
TEST(OrbitPick, EveryPointIsWhereTheCraftIsAfterTheTimeGivenForIt) {
    const struct {
        const char* what;
        // Speed alone fixes the kind of conic: below √2 times circular is an ellipse, √2 a
        // parabola, above it a hyperbola. At 1.35 the semi-major axis is kR / (2 − 1.8225), about
        // 4.15e6, so the far end passes the 3.0e6 limit and the path is open.
        double speed;  // times circular speed
        double climb;  // radial share of the velocity
        double maxRadius;
        bool closed;
    } cases[] = {
        {"circle", 1.0, 0.0, 1e9, true},
        {"ellipse, craft past periapsis and climbing", 1.2, 0.3, 1e9, true},
        {"ellipse, craft falling", 1.1, -0.4, 1e9, true},
        {"ellipse reaching out of the sphere", 1.35, 0.2, 3.0e6, false},
        {"parabola", std::sqrt(2.0), 0.0, 2.0e7, false},
        {"hyperbola, craft climbing", 1.7, 0.5, 2.0e7, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DVec3 r(kR * 0.6, kR * 0.8, 0);
        // The dot product of the two directions is −0.288 + 0.288 = 0, so they are perpendicular,
        // and the z share tilts the orbit out of the x-y plane.
        const DVec3 radial = r / kR, across(-0.8 * 0.6, 0.6 * 0.6, 0.8);
        const DVec3 side = across / across.magnitude();
        const double v0 = c.speed * std::sqrt(kMu / kR);
        // The square root shrinks the sideways share as the climb grows, so the total speed stays
        // v0 and the conic stays the one named.
        const DVec3 v = (side * std::sqrt(1 - c.climb * c.climb) + radial * c.climb) * v0;
        const int n = 120;
        const OrbitPick orbit(kMu, r, v, c.maxRadius, n);
        ASSERT_EQ(orbit.closed(), c.closed);
        // A closed orbit repeats its starting point at the end, giving 121 points for 120 steps;
        // an open path has no such repeat.
        ASSERT_EQ(orbit.points().size(), std::size_t(c.closed ? n + 1 : n));
        if (c.closed) {
            EXPECT_NEAR((orbit.points().front().r - r).magnitude() / kR, 0.0, 1e-9) << "starts at the craft";
            EXPECT_NEAR((orbit.points().back().r - r).magnitude() / kR, 0.0, 1e-9) << "and comes round to it";
        }
        int ahead = 0, behind = 0;
        for (std::size_t i = 0; i < orbit.points().size(); ++i) {
            SCOPED_TRACE(i);
            const auto& p = orbit.points()[i];
            EXPECT_LE(p.r.magnitude(), c.maxRadius * (1 + 1e-9));
            EXPECT_NEAR((orbit.at(p.anomaly) - p.r).magnitude(), 0.0, 1e-6);
            const double t = orbit.timeTo(p.anomaly);
            ASSERT_TRUE(std::isfinite(t));
            // On a closed orbit times run forward within one period. On an open path a point
            // already passed has a negative time, and the propagation below runs backward to it.
            if (c.closed) {
                EXPECT_GE(t, 0.0);
                EXPECT_LE(t, orbit.period() * (1 + 1e-12));
            }
            (t >= 0 ? ahead : behind)++;
            DVec3 there, vel;
            TrajectoryPrediction::propagate(kMu, r, v, t, there, vel);
            EXPECT_NEAR((there - p.r).magnitude() / p.r.magnitude(), 0.0, 1e-6) << "t = " << t;
        }
        // An open path is drawn on both sides of the craft.
        if (!c.closed) {
            EXPECT_TRUE(ahead > 0 && behind > 0);
        }
    }
}

TEST(OrbitPick, NearestSegmentSkipsPointsBehindTheCameraAndReportsTheFootOfThePointer) {
    const std::vector<zelvar::Vec2> line = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    // The odd starting index shows that a successful call really writes its result. The pointer is
    // 10 from the vertical segment 1, with its foot 30 / 100 along it.
    std::size_t seg = 9;
    double f = 0, d = 0;
    ASSERT_TRUE(OrbitPick::nearestSegment(line, {true, true, true, true}, {90, 30}, seg, f, d));
    EXPECT_EQ(seg, 1u);
    EXPECT_NEAR(f, 0.3, 1e-9);
    EXPECT_NEAR(d, 10.0, 1e-9);
    // With point 2 behind the camera neither segment touching it counts.
    ASSERT_TRUE(OrbitPick::nearestSegment(line, {true, true, false, true}, {90, 30}, seg, f, d));
    // Hiding point 2 removes segments 1 and 2, so segment 0 wins at distance 30 with its foot at
    // 90 / 100.
    EXPECT_EQ(seg, 0u);
    EXPECT_NEAR(f, 0.9, 1e-9);
    EXPECT_NEAR(d, 30.0, 1e-9);
    // Here no segment has both ends visible, and in the next call a single point forms no segment;
    // both must report failure.
    EXPECT_FALSE(OrbitPick::nearestSegment(line, {true, false, true, false}, {90, 30}, seg, f, d));
    EXPECT_FALSE(OrbitPick::nearestSegment({{1, 1}}, {true}, {0, 0}, seg, f, d));
}

TEST(OrbitPick, ARadialFallOrABadStateGivesNoPoints) {
    // Velocity along the radius gives zero angular momentum and so no orbital plane. The other
    // states have no radius, no gravity or a NaN coordinate, and must likewise leave the list
    // empty.
    EXPECT_TRUE(OrbitPick(kMu, {kR, 0, 0}, {100, 0, 0}, 1e9, 50).points().empty());
    EXPECT_TRUE(OrbitPick(kMu, {0, 0, 0}, {0, 100, 0}, 1e9, 50).points().empty());
    EXPECT_TRUE(OrbitPick(0, {kR, 0, 0}, {0, 100, 0}, 1e9, 50).points().empty());
    EXPECT_TRUE(OrbitPick(kMu, {NAN, 0, 0}, {0, 100, 0}, 1e9, 50).points().empty());
}

} // namespace orbit_pick_test
