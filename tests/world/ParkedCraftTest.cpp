// Where a parked craft is after a while, from its record alone.
#include "flight/KeplerMath.h"
#include "world/ParkedCraft.h"

#include <numbers>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using ZelvarG::KeplerMath;
using ZelvarG::ParkedCraft;
using ZelvarG::SpaceCrafts;
using zelvar::Vec3;
using State = ParkedCraft::State;

// Earth of the game's solar system: one tenth of the real radius, real surface gravity.
constexpr float kRadius = 637100.0f;
const double kMu = 9.81 * double(kRadius) * double(kRadius);

SpaceCrafts record(Vec3 position, Vec3 velocity, double parkedAt = 100.0) {
    SpaceCrafts r;
    r.buildName = "Sat(1)";
    r.trajectory_elements.ReferencePlanet = "Earth";
    r.position = position;
    r.velocity = velocity;
    r.parkedAt = parkedAt;
    return r;
}

double period(double a) { return 2.0 * std::numbers::pi * std::sqrt(a * a * a / kMu); }

/// Semi-major axis of a state [m].
double axis(Vec3 p, Vec3 v) { return 1.0 / (2.0 / double(p.magnitude()) - double(v.sqrMagnitude()) / kMu); }

TEST(ParkedCraft, StatesFollowFromTheRecord) {
    const float r = kRadius + 100000.0f;
    const float vc = float(std::sqrt(kMu / r));
    const float vEscape = float(std::sqrt(2.0 * kMu / r));
    struct Case {
        const char* what;
        Vec3 position, velocity;
        State state;
    } cases[] = {
        {"standing on the ground", {0, kRadius + 2.0f, 0}, {0.04f, -0.02f, 0}, State::Landed},
        {"standing on a mountain", {kRadius + 4000.0f, 0, 0}, {0, 0.3f, 0}, State::Landed},
        {"at rest high above the ground", {0, kRadius + 50000.0f, 0}, {0, 0.1f, 0}, State::Suborbital},
        {"circular orbit", {r, 0, 0}, {0, vc, 0}, State::Orbit},
        {"falling back", {0, kRadius + 20000.0f, 0}, {300, 400, 0}, State::Suborbital},
        {"escaping", {r, 0, 0}, {0, vEscape * 1.01f, 0}, State::Escape},
        {"exactly escape speed", {r, 0, 0}, {0, vEscape * 1.0001f, 0}, State::Escape},
        {"not a number", {NAN, 0, 0}, {0, vc, 0}, State::Escape},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ParkedCraft::Classify(c.position, c.velocity, kMu, kRadius), c.state);
        EXPECT_EQ(ParkedCraft(record(c.position, c.velocity), kMu, kRadius).state(), c.state);
    }
}

// A closed orbit is followed exactly whatever the length of the wait: one period brings the
// craft back where it was, half a period to the far side, on a circle and on an ellipse.
TEST(ParkedCraft, AnOrbitingCraftGoesOnAlongItsOrbit) {
    struct Case {
        const char* what;
        double e; // of an orbit whose periapsis is 100 km up, where the craft is parked
    } cases[] = {{"circle", 0.0}, {"ellipse", 0.3}, {"long ellipse", 0.8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double rp = double(kRadius) + 100000.0;
        const double a = rp / (1.0 - c.e);
        const Vec3 p{float(rp), 0, 0};
        const Vec3 v{0, float(std::sqrt(kMu * (1.0 + c.e) / rp)), 0};
        const ParkedCraft m(record(p, v, 100.0), kMu, kRadius);
        ASSERT_EQ(m.state(), State::Orbit);
        const double T = period(axis(p, v));
        EXPECT_EQ(m.at(100.0).position, p);
        for (int orbits : {1, 10, 1000}) {
            SCOPED_TRACE(orbits);
            const ParkedCraft::Place back = m.at(100.0 + orbits * T);
            // Float elements give the period to about 1e-7 of itself: a craft 737 km out is
            // back within a few cm per orbit (10 m over a thousand orbits).
            EXPECT_LT((back.position - p).magnitude(), 0.05f * float(orbits) + 0.5f);
            EXPECT_LT((back.velocity - v).magnitude(), 0.01f * float(orbits) + 0.01f);
            EXPECT_EQ(back.state, State::Orbit);
        }
        const ParkedCraft::Place far = m.at(100.0 + T / 2);
        // The far end of the conic the float state describes, to the float resolution there.
        EXPECT_NEAR(far.position.magnitude(), 2.0 * axis(p, v) - rp, 1e-6 * a + 0.5);
        EXPECT_LT(far.position.x, 0.0f);
        // The orbit itself is kept: the same energy everywhere along it.
        EXPECT_NEAR(axis(far.position, far.velocity) / a, 1.0, 1e-5);
        const ParkedCraft::Place quarter = m.at(100.0 + T / 4);
        EXPECT_NEAR(axis(quarter.position, quarter.velocity) / a, 1.0, 1e-5);
        EXPECT_GT(quarter.position.y, 0.0f); // moving the way it was going
    }
}

// On a circle the mean motion is the warp's own step: the parked craft and a craft under warp
// keep their distance.
TEST(ParkedCraft, OnACircleItMatchesTheWarpStep) {
    const float r = kRadius + 100000.0f;
    const Vec3 p{0, r, 0};
    const Vec3 v{-float(std::sqrt(kMu / r)), 0, 0};
    const ParkedCraft m(record(p, v, 0.0), kMu, kRadius);
    ZelvarG::OrbitalElements OE = m.elements();
    const double T = period(r);
    const int steps = int(T / 20.0); // one orbit at 1000x, 0.02 s physics steps
    for (int i = 0; i < steps; ++i)
        OE.EccentricAnomaly = KeplerMath::WrapAnomaly(KeplerMath::EccentricAnomalyAfterTime2(OE, 20.0f, r, float(kMu)));
    const Vec3 warped = KeplerMath::PositionFromEllipticalOrbitalElements(OE);
    EXPECT_LT((m.at(steps * 20.0).position - warped).magnitude(), 2.0f);
}

TEST(ParkedCraft, LandedAndEscapingCraftsKeepTheirRecord) {
    const float r = kRadius + 100000.0f;
    const SpaceCrafts landed = record({3.0f, kRadius + 1.5f, -2.0f}, {0.02f, 0, 0});
    const SpaceCrafts escaping = record({r, 0, 0}, {0, float(std::sqrt(2.0 * kMu / r)) * 1.2f, 0});
    for (const SpaceCrafts& rec : {landed, escaping}) {
        const ParkedCraft m(rec, kMu, kRadius);
        for (double t : {0.0, 100.0, 1e4, 1e9}) {
            const ParkedCraft::Place at = m.at(t);
            EXPECT_EQ(at.position.x, rec.position.x);
            EXPECT_EQ(at.position.y, rec.position.y);
            EXPECT_EQ(at.position.z, rec.position.z);
            EXPECT_EQ(at.velocity.x, rec.velocity.x);
        }
    }
}

// A craft parked on its way down goes on down, and rests where its arc meets the ground.
TEST(ParkedCraft, ASuborbitalCraftComesDownAndStays) {
    const Vec3 p{0, kRadius + 20000.0f, 0};
    const Vec3 v{300, 400, 0};
    const ParkedCraft m(record(p, v, 50.0), kMu, kRadius);
    ASSERT_EQ(m.state(), State::Suborbital);
    const ParkedCraft::Place soon = m.at(60.0);
    EXPECT_EQ(soon.state, State::Suborbital);
    EXPECT_GT(soon.position.magnitude(), p.magnitude()); // still climbing
    EXPECT_NEAR(soon.velocity.magnitude(), std::sqrt(v.sqrMagnitude() + 2.0 * kMu * (1.0 / (soon.position.magnitude()) - 1.0 / p.magnitude())), 0.5);
    for (double t : {2000.0, 1e7}) {
        const ParkedCraft::Place down = m.at(t);
        EXPECT_EQ(down.state, State::Landed);
        EXPECT_NEAR(down.position.magnitude(), kRadius, 1.0);
        EXPECT_EQ(down.velocity, Vec3());
        EXPECT_GT(down.position.x, 0.0f); // downrange, the way it flew
    }
}

TEST(ParkedCraft, BeforeItsParkingTimeOrWithoutGravityTheRecordStands) {
    const float r = kRadius + 100000.0f;
    const SpaceCrafts orbit = record({r, 0, 0}, {0, float(std::sqrt(kMu / r)), 0}, 500.0);
    EXPECT_EQ(ParkedCraft(orbit, kMu, kRadius).at(10.0).position, orbit.position);
    EXPECT_EQ(ParkedCraft(orbit, 0.0, kRadius).at(1e4).position, orbit.position);
    const SpaceCrafts centre = record({0, 0, 0}, {0, 10, 0});
    EXPECT_EQ(ParkedCraft(centre, kMu, kRadius).at(1e4).position, Vec3());
}

} // namespace
