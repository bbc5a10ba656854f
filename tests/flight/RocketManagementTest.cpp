/*
 * Exercises the simulation clock: stepping and refusing warp, pausing, and shifting the world back
 * when the focused craft strays from the origin. A test asks for a factor through the selector or
 * actualSimulationTime, and the next frame brings it into SimulationTime, or 0 while the game is
 * paused. The clock judges warp by the altitude that PartGravity last stored, so tests either run
 * frames to have it measured or write it by hand just before asking. The last tests join clock,
 * planets and craft to check that warped orbits stay finite and end up in the right place.
 */
#include "FlightFixture.h"

#include "shell/DropNotDown.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using ZelvarG::DropNotDown;
using ZelvarG::PartGravity;
using ZelvarG::RocketManagement;
using zelvar::DVec3;
using zelvar::SceneObject;
using zelvar::Vec3;

class RocketManagementTest : public FlightTest {
protected:
    // Gives the clock its warp selector; call it before any test step that changes warp through
    // the clock. The index into Items is the warp step, so step 3 means 10x and step 5 means
    // 1000x.
    DropNotDown* selector() {
        auto* d = scene->createObject("Warp")->addComponent<DropNotDown>();
        d->Items = {"1x", "3x", "5x", "10x", "100x", "1000x"};
        clock->smD = zelvar::Ref<DropNotDown>(d);
        return d;
    }
};

TEST_F(RocketManagementTest, WarpButtonsStepTheSelectorAndAreRefusedInTheAtmosphere) {
    DropNotDown* d = selector();
    SceneObject* craft = orbitingCraft("Earth", 100000);
    frames(2);
    // The two ends behave differently: a step up from 1000x wraps round to 1x, while a step down
    // from 1x stays there.
    struct Case {
        int start, add;
        int index;
        float factor;
    } cases[] = {{0, 1, 1, 3}, {3, 1, 4, 100}, {5, 1, 0, 1}, {0, -1, 0, 1}, {4, -1, 3, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.add);
        d->value = c.start;
        clock->ChangeSimulationTime(c.add);
        EXPECT_EQ(d->value, c.index);
        EXPECT_EQ(RocketManagement::actualSimulationTime, c.factor);
    }
    // Inside the atmosphere the selector does not move and the factor is that of step 0.
    craft->getComponent<PartGravity>()->Altitude = 60000;
    // The last case left the selector at 3. No frame runs after the altitude is written, so
    // nothing measures it anew before the clock reads it.
    d->value = 0;
    clock->ChangeSimulationTime(1);
    EXPECT_EQ(d->value, 0);
    EXPECT_EQ(RocketManagement::actualSimulationTime, 1.0f);
    EXPECT_FALSE(clock->AllowChangeInSimulationTime());
}

TEST_F(RocketManagementTest, EnteringTheAtmosphereUnderWarpDropsToNormalSpeedWithinAFrame) {
    DropNotDown* d = selector();
    SceneObject* craft = orbitingCraft("Earth", 100000);
    frames(2);
    // Two steps up from 1x: 3x, then 5x.
    clock->ChangeSimulationTime(1);
    clock->ChangeSimulationTime(1);
    frames(1);
    EXPECT_EQ(RocketManagement::SimulationTime, 5.0f);
    // Down to 69 km: the frame after the flight body measured it runs at 1x again.
    centreBelow("Earth", double(body("Earth").Radius) + 69000.0);
    // The planet's centre was set at a distance below the origin, so the craft must be back at the
    // origin for its altitude to be 69 km.
    craft->setPosition({});
    // The clock runs before the flight body in a frame, so during this one it still goes by the
    // altitude of the old orbit; the next frame is the first that can react.
    frames(1);
    ASSERT_LT(craft->getComponent<PartGravity>()->Altitude, 70000.0f);
    frames(1);
    EXPECT_EQ(d->value, 0);
    EXPECT_EQ(RocketManagement::actualSimulationTime, 1.0f);
    EXPECT_EQ(RocketManagement::SimulationTime, 1.0f);
}

TEST_F(RocketManagementTest, WarpIsRefusedOnTheGroundOfABodyWithoutAir) {
    selector();
    SceneObject* craft = orbitingCraft("Moon", 500);
    frames(2);
    EXPECT_FALSE(clock->AllowChangeInSimulationTime());
    // Without air the height above ground decides: 500 m is refused and 1500 m allowed. The answer
    // follows the stored altitude at once, with no frame between.
    craft->getComponent<PartGravity>()->Altitude = 1500;
    EXPECT_TRUE(clock->AllowChangeInSimulationTime());
}

TEST_F(RocketManagementTest, PauseStopsTheClockAndResumingSplitsTheVelocitiesOnce) {
    SceneObject* craft = orbitingCraft("Earth", 100000);
    frames(2);
    RocketManagement::actualSimulationTime = 100;
    ZelvarG::CallScene::GamePaused = true;
    frames(1);
    // Only SimulationTime drops to 0. The requested 100x stays in actualSimulationTime, which is
    // why resuming returns straight to 100.
    EXPECT_EQ(RocketManagement::SimulationTime, 0.0f);
    EXPECT_TRUE(craft->getComponent<zelvar::RigidBody>()->isKinematic());
    ZelvarG::CallScene::GamePaused = false;
    frames(1);
    EXPECT_EQ(RocketManagement::SimulationTime, 100.0f);
    // Still kinematic after the pause, because at 100x the whole velocity is kept outside the
    // rigid body.
    EXPECT_TRUE(craft->getComponent<zelvar::RigidBody>()->isKinematic());
}

TEST_F(RocketManagementTest, RecentringShiftsEverythingByTheAxesPastTheThreshold) {
    centreBelow("Earth", 2.0e6);
    SceneObject* focused = makeCraft("F", {});
    SceneObject* other = makeCraft("O", {}, 1, {10020, 15, -30});
    RocketManagement::RocketFocused = focused->ref();
    frames(1);
    // Only x is past the threshold, so y and z must keep their 5 and -20.
    focused->setPosition({10000, 5, -20});
    // Still: no velocity moves anything in this step but the shift.
    focused->getComponent<PartGravity>()->fixVelocity = {};
    other->getComponent<PartGravity>()->fixVelocity = {};
    const DVec3 universeBefore = universe->position;
    const Vec3 otherBefore = other->position();
    // Called on its own rather than through a frame, so the shift can be checked without a physics
    // step mixed in. The other craft goes from about 10020 to 20 on x, and the universe moves by
    // the same -10000, which keeps all relative positions.
    clock->fixedUpdate();
    EXPECT_NEAR(focused->position().x, 0.0f, 1e-3f);
    EXPECT_NEAR(focused->position().y, 5.0f, 1e-3f);
    EXPECT_NEAR(focused->position().z, -20.0f, 1e-3f);
    EXPECT_NEAR(other->position().x, otherBefore.x - 10000.0f, 1e-2f);
    EXPECT_NEAR(universe->position.x, universeBefore.x - 10000.0, 1e-6);
    EXPECT_NEAR(universe->position.y, universeBefore.y, 1e-9);
}

TEST_F(RocketManagementTest, TheFocusedCraftStaysNearTheOriginAndTheOthersMoveWithTheirOwnVelocity) {
    centreBelow("Earth", 5.0e6);
    SceneObject* focused = makeCraft("F", {3000, 0, 0});
    SceneObject* other = makeCraft("O", {3000, 10, 0}, 1, {0, 0, 50});
    RocketManagement::RocketFocused = focused->ref();
    for (int i = 0; i < 500; ++i) {
        frames(1);
        const Vec3 p = focused->position();
        // The craft may overshoot the threshold by one step of travel, 3000 m/s × 0.02 s = 60 m,
        // before the clock shifts it back.
        ASSERT_LT(std::fabs(p.x), clock->Threshold + 3000 * 0.02f);
    }
    // Ten seconds: the other craft drifted 10 m/s × 10 s up relative to the focused one.
    const Vec3 rel = other->position() - focused->position();
    EXPECT_NEAR(rel.y, 100.0f, 1.5f);
    EXPECT_NEAR(rel.z, 50.0f, 0.5f);
}

} // namespace

namespace {

// A frame of the solar system before any craft exists, then warp: the bodies must have been
// placed before their first step, or their anomalies are lost to an infinite speed.
TEST_F(RocketManagementTest, TheSystemStepsBeforeTheFirstCraftAndStillWarpsCleanly) {
    // Has to run before orbitingCraft, since the case under test is a step of the planets with no
    // craft in the scene.
    frames(1);
    for (const char* name : {"Earth", "Moon", "Mars", "Phobos"})
        EXPECT_TRUE(std::isfinite(body(name).OE.EccentricAnomaly)) << name;
    SceneObject* craft = orbitingCraft("Earth", 100000);
    frames(2);
    RocketManagement::actualSimulationTime = 1000;
    // Five frames at 1000x cover 100 s. On a circular orbit the distance to the centre should not
    // change, so a body that jumped would show here.
    frames(5);
    EXPECT_TRUE(std::isfinite(universe->position.x) && std::isfinite(universe->position.y));
    EXPECT_TRUE(std::isfinite(craft->getComponent<PartGravity>()->Distance));
    EXPECT_NEAR(craft->getComponent<PartGravity>()->Distance, body("Earth").Radius + 100000.0f, 50.0f);
}

} // namespace

namespace {

// Derives from RocketManagementTest to reach its selector().
class KeplerWarpTest : public RocketManagementTest {};

TEST_F(KeplerWarpTest, AnEccentricOrbitWarpedForHalfAPeriodIsAtItsApoapsis) {
    // Periapsis 100 km up at 1.3 times the circular speed: e about 0.69. A warp that moved the
    // anomaly at the speed over a (right only on circles) falls some 40 km short of apoapsis.
    selector();
    SceneObject* craft = orbitingCraft("Earth", 100000);
    const double r0 = double(body("Earth").Radius) + 100000;
    // With v² = 1.69 times the circular value, e = 1.69 - 1 = 0.69 and a = r0 / 0.31, about 3.2
    // r0. That puts apoapsis near 5.5 r0, and the eccentricity stays below the 0.9 at which
    // analytic motion ends.
    craft->getComponent<PartGravity>()->fixVelocity = {float(1.3 * std::sqrt(mu("Earth") / r0)), 0, 0};
    frames(2);
    const auto [a, e] = conic(stateAround(craft, "Earth"), mu("Earth"));
    // On a near circle even a wrong anomaly speed would pass, so the test insists on a clearly
    // eccentric orbit.
    ASSERT_GT(e, 0.6);
    const double period = 2 * 3.14159265358979 * std::sqrt(a * a * a / mu("Earth"));
    ASSERT_TRUE(clock->SetWarpStep(5));
    // Each frame covers 20 s, so rounding to whole frames misses half a period by at most 10 s.
    // The radius hardly changes around apoapsis, and the 0.2% tolerance absorbs that.
    const int n = int(std::lround(period / 2 / (0.02 * 1000)));
    frames(n);
    // Had warp dropped on the way, less than half a period would have passed and the radius below
    // would mean nothing.
    EXPECT_EQ(RocketManagement::SimulationTime, 1000.0f);
    const double r = stateAround(craft, "Earth").r.magnitude();
    EXPECT_NEAR(r, a * (1 + e), 0.002 * a * (1 + e)) << "half a period on, the craft is at apoapsis";
}

} // namespace
