// The flight scene's sunlight: aimed from the star at the focused craft's place, turning with
// the bodies' orbits (faster under warp), and the lens flare off while a planet hides the star.
#include "../flight/FlightFixture.h"

#include "engine/render/Camera.h"
#include "planet/FlightSunFactory.h"
#include "planet/SunVisibility.h"

#include <cmath>

using namespace ZelvarG;
using zelvar::DVec3;
using zelvar::Vec3;

namespace {

DVec3 unit(DVec3 v) { return v / v.magnitude(); }

class FlightSunTest : public FlightTest {
protected:
    void SetUp() override {
        FlightTest::SetUp();
        centreBelow("Earth", double(body("Earth").Radius) + 1.0);
        sun = buildFlightSun(*scene, scene->find("Sol"));
        zelvar::SceneObject* camObj = scene->createObject("Main Camera");
        camObj->tag = "MainCamera";
        cam = camObj->addComponent<zelvar::Camera>();
    }
    /// From the star's centre toward the world origin, from the doubles.
    DVec3 expectedDirection() { return unit(DVec3() - universe->worldPosition(body("Sol"))); }
    /// Angle [deg] the star has moved about Earth as seen from the origin.
    static double angle(DVec3 a, DVec3 b) {
        return std::acos(std::clamp(DVec3::dot(unit(a), unit(b)), -1.0, 1.0)) * 57.29577951308232;
    }
    zelvar::SceneObject* sun = nullptr;
    zelvar::Camera* cam = nullptr;
};

} // namespace

TEST_F(FlightSunTest, TheSunFollowsEarthsOrbitAndTurnsFasterUnderWarp) {
    frames(1);
    const DVec3 start = expectedDirection();
    EXPECT_LT(angle(DVec3(sun->forward()), start), 1e-4) << "aimed from the star at the pad";
    // Earth's mean motion: a full turn of the sun per orbit around Sol.
    const double n = 360.0 / double(body("Earth").OE.OrbitalPeriod); // [deg/s]
    struct Case { float warp; int frameCount; };
    DVec3 before = start;
    // Below 11x the bodies keep their places relative to each other (the universe moves as a
    // whole); from 100x on they follow their orbits.
    for (const Case c : {Case{1.0f, 100}, Case{100.0f, 300}, Case{1000.0f, 300}}) {
        RocketManagement::SimulationTime = c.warp;
        frames(c.frameCount);
        const DVec3 now = expectedDirection();
        EXPECT_LT(angle(DVec3(sun->forward()), now), 1e-4) << c.warp;
        const double turned = angle(before, now);
        const double expected = c.warp < 11.0f ? 0.0 : n * 0.02 * c.frameCount * c.warp;
        // Earth's orbit is nearly round (e 0.0167): its angular rate is within 4 % of the mean;
        // its anomaly is a float, which a 100x step moves by only some ten of its last bits.
        EXPECT_NEAR(turned, expected, expected * 0.1 + 1e-6) << c.warp;
        before = now;
    }
    // The star itself never covers the light that hangs under it.
    EXPECT_TRUE(cam->lensFlare);
}

TEST_F(FlightSunTest, ThePlanetUnderfootHidesTheSunFromTheOtherSideAndTheFlareGoesOff) {
    frames(1);
    EXPECT_TRUE(cam->lensFlare) << "day at the pad: the flare shows";
    // The camera taken to the far side of Earth from the star, 1000 km up: Earth stands in front.
    const DVec3 earth = universe->worldPosition(body("Earth"));
    const DVec3 away = unit(earth - universe->worldPosition(body("Sol")));
    cam->object()->setPosition((earth + away * (double(body("Earth").Radius) + 1.0e6)).toVec3());
    frames(1);
    EXPECT_FALSE(cam->lensFlare);
    EXPECT_TRUE(sun->getComponent<SunVisibility>()->SunCovered());
    cam->object()->setPosition((earth - away * (double(body("Earth").Radius) + 1.0e6)).toVec3());
    frames(1);
    EXPECT_TRUE(cam->lensFlare);
}
