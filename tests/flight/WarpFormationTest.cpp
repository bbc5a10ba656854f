// Crafts flying together on one orbit stay on it, and together, through days of fast warp.
#include "FlightFixture.h"
#include "flight/TrajectoryPrediction.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using ZelvarG::PartGravity;
using ZelvarG::RocketManagement;
using ZelvarG::TrajectoryPrediction;
using zelvar::DVec3;
using zelvar::SceneObject;

class WarpFormationTest : public FlightTest {
protected:
    /// μ as the game computes it, with its float G.
    double gameMu(const std::string& name) { return double(body(name).M) * double(ZelvarG::KeplerMath::G); }
    State exactState(SceneObject* craft, const std::string& name) {
        State s = stateAround(craft, name);
        s.v = craft->getComponent<PartGravity>()->velocityD();
        return s;
    }
};

TEST_F(WarpFormationTest, TwoCraftsOnOneOrbitKeepToItForDaysAt1000x) {
    struct Case {
        const char* body;
        double altitude;
        /// Speed over the circular one at the lead's place, and the climb of the path [deg].
        double speedFactor, heading;
    } cases[] = {
        {"Earth", 100000, 1.0, 0},   // the usual parking orbit
        {"Earth", 100000, 1.0, 37},  // inclined: every axis of the elements in play
        {"Earth", 250000, 1.12, 64}, // eccentric (e about 0.25)
        {"Moon", 30000, 1.0, 20},
    };
    constexpr double kGap = 300.0; // [m] along the orbit
    constexpr int kDays = 6;
    // The float elements lose 40-70 m a day in low orbit to the rounding of their semi-major
    // axis alone; a place worked out in double from the state the warp began with loses nothing
    // measurable. A metre a day is far below the float figure and far above double's.
    constexpr double kPerDay = 1.0;
    // Float elements place a craft within a few parts in ten million of its distance.
    const double kElementsPlace = 2.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.body << " " << c.altitude << " m, x" << c.speedFactor << ", " << c.heading << " deg");
        SetUp();
        const double mu = gameMu(c.body);
        const double r = double(body(c.body).Radius) + c.altitude;
        const double speed = c.speedFactor * std::sqrt(mu / r);
        const double h = c.heading * 3.14159265358979 / 180.0;
        const DVec3 leadR(0, r, 0), leadV(speed * std::cos(h), 0, speed * std::sin(h));
        SceneObject* lead = orbitingCraft(c.body, c.altitude);
        lead->getComponent<PartGravity>()->fixVelocity = leadV.toVec3();
        // The wing flies the same path a little earlier.
        DVec3 wingR, wingV;
        TrajectoryPrediction::propagate(mu, leadR, leadV, -kGap / speed, wingR, wingV);
        SceneObject* wing = makeCraft("Wing", wingV.toVec3(), 1, (wingR - leadR).toVec3());
        frames(2);
        RocketManagement::actualSimulationTime = 1000;
        frames(1); // the warp takes over from the next step, from the state as it is now
        const State lead0 = exactState(lead, c.body), wing0 = exactState(wing, c.body);
        ASSERT_NEAR((lead0.r - wing0.r).magnitude(), kGap, 5.0);

        const int perDay = int(86400.0 / (0.02 * 1000));
        double elapsed = 0;
        for (int day = 1; day <= kDays; ++day) {
            frames(perDay);
            ASSERT_EQ(RocketManagement::SimulationTime, 1000.0f);
            ASSERT_TRUE(lead->getComponent<PartGravity>()->stableOrbitLastFrame);
            elapsed += perDay * double(0.02f) * 1000.0;
            DVec3 leadAt, wingAt, v;
            TrajectoryPrediction::propagate(mu, lead0.r, lead0.v, elapsed, leadAt, v);
            TrajectoryPrediction::propagate(mu, wing0.r, wing0.v, elapsed, wingAt, v);
            const State l = stateAround(lead, c.body), w = stateAround(wing, c.body);
            EXPECT_LT((l.r - leadAt).magnitude(), kPerDay * day) << "the focused craft, day " << day;
            EXPECT_LT((w.r - wingAt).magnitude(), kPerDay * day) << "the other craft, day " << day;
            EXPECT_LT(((l.r - w.r) - (leadAt - wingAt)).magnitude(), kPerDay * day) << "apart, day " << day;
            // The elements the world file keeps still say where each craft is.
            for (auto [craft, at] : {std::pair{lead, l.r}, std::pair{wing, w.r}})
                EXPECT_LT((DVec3(ZelvarG::KeplerMath::PositionFromEllipticalOrbitalElements(craft->getComponent<PartGravity>()->OE)) - at)
                              .magnitude(),
                          kElementsPlace)
                    << craft->name << ", day " << day;
        }
        // Back at normal speed both go on from where the warp left them, at its speed.
        RocketManagement::actualSimulationTime = 1;
        frames(1);
        const double back = elapsed + 0.02 * 1000;
        for (auto [craft, start] : {std::pair{lead, lead0}, std::pair{wing, wing0}}) {
            DVec3 at, vel;
            TrajectoryPrediction::propagate(mu, start.r, start.v, back, at, vel);
            // The first integrated frame has added its pull of gravity.
            const double d = at.magnitude();
            vel -= at * (mu / (d * d * d) * 0.02);
            const State s = exactState(craft, c.body);
            EXPECT_LT((s.r - at).magnitude(), kPerDay * kDays + 1.0) << craft->name << " after the warp";
            EXPECT_LT((s.v - vel).magnitude(), 0.005) << craft->name << " after the warp";
        }
        TearDown();
    }
    SetUp();
}

} // namespace
