#include "engine/physics/PhysicsFixture.h"
#include "flight/gravity.h"

#include "engine/core/CoreFixture.h"
#include "engine/core/SceneObject.h"
#include "flight/KeplerMath.h"
#include "flight/RocketManagement.h"
#include "flightui/KeplerZelvarRenderer.h"
#include "support/FlightFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using ZelvarG::gravity;
using ZelvarG::KeplerMath;
using ZelvarG::RocketManagement;
using zelvar::SceneObject;
using zelvar::Vec3;

constexpr float kA = 1.0e4f;  // orbit radius [m]
constexpr float kM = 1.0e22f; // central mass [kg]
const Vec3 kEarthAt{300.0f, -50.0f, 20.0f};

/// An angle difference brought into [−π, π]: the anomaly is kept wrapped.
float angleGap(float a, float b) { return float(std::remainder(double(a) - double(b), 2.0 * 3.14159265358979)); }

using zelvar::test::expectNear;

/// A central body "Earth" and a moon "Moon" on a circular, tilted orbit around it, both driven
/// by real frames of 0.02 s.
class GravityTest : public FlightFixture<CoreTest> {
protected:
    void SetUp() override {
        FlightFixture::SetUp();
        earth = addPlanet("Earth", kEarthAt, 0.0f);
        earthObject = earth->object();
        earth->M = kM;

        moon = addPlanet("Moon", {}, 0.0f);
        moonObject = moon->object();
        moon->M = 1.0e18f;
        moon->OrbitingPlanet = earthObject->ref();
        moon->OE.SemiMajorAxis = kA;
        moon->OE.SemiMinorAxis = kA;
        moon->OE.Periapsis = kA;
        moon->OE.Inclination = 30.0f;
        moon->OE.LongitudeOfAscendingNode = 45.0f;
        moon->OE.ArgumentOfPeriapsis = 60.0f;
        moon->OE.EccentricAnomaly = 0.7f;
        moonObject->setPosition(kEarthAt + offsetAt(0.7f));
    }

    /// World offset of the moon from Earth at eccentric anomaly E (circular, so c = 0).
    Vec3 offsetAt(float E) const {
        return KeplerMath::OrbitToWorldPosition(Vec3(-kA * std::cos(E), 0.0f, kA * std::sin(E)), moon->OE);
    }
    /// Fall of E in one frame of dt × W on the circle: the mean motion.
    static float stepOf(float W) { return std::sqrt(kM * 6.67408e-11f / (kA * kA * kA)) * 0.02f * W; }

    SceneObject* earthObject = nullptr;
    SceneObject* moonObject = nullptr;
    gravity* earth = nullptr;
    gravity* moon = nullptr;
};

TEST_F(GravityTest, TheOrbitalVelocityIsTheSpeedTheBodyTravelsAtUnderFastWarp) {
    // Crafts change frames by it when they cross into a moving body's sphere, so it must be the
    // body's real motion along the tilted orbit, sense included.
    // The slowest moving warp: this moon goes round in 7.7 s, a frame turns it by 10 degrees.
    RocketManagement::SimulationTime = 11.0f;
    const Vec3 v = moon->orbitalVelocity();
    const Vec3 before = moonObject->position();
    frames(1);
    const Vec3 travelled = (moonObject->position() - before) / (0.02f * 11.0f);
    expectNear((v + moon->orbitalVelocity()) * 0.5f, travelled, 0.01f * v.magnitude());
    EXPECT_NEAR(v.magnitude(), std::sqrt(kM * 6.67408e-11f / kA), 1e-3f * v.magnitude());
    // The central body does not travel; a moon's frame velocity adds its planet's (none here).
    EXPECT_EQ(earth->orbitalVelocity(), Vec3());
    EXPECT_EQ(earth->systemVelocity(), Vec3());
    expectNear(moon->systemVelocity(), moon->orbitalVelocity(), 1e-6f);
}

TEST_F(GravityTest, EachFrameAdvancesTheOrbitAndMovesTheBodyOnlyUnderFastWarp) {
    struct Case {
        float W;
        bool moves;
    };
    for (const Case c : {Case{1, false}, Case{3, false}, Case{10, false}, Case{10.99f, false}, Case{11, true},
                         Case{100, true}, Case{1000, true}}) {
        SCOPED_TRACE(c.W);
        RocketManagement::SimulationTime = c.W;
        const float E0 = moon->OE.EccentricAnomaly;
        const Vec3 before = moonObject->position();
        const Vec3 velocityBefore{1, 2, 3};
        moon->totalVelocity = velocityBefore;

        frames(1);

        const float E1 = E0 - stepOf(c.W);
        EXPECT_NEAR(angleGap(moon->OE.EccentricAnomaly, E1), 0.0f, 2e-5f * (1.0f + std::fabs(E1)));
        EXPECT_LE(std::fabs(moon->OE.EccentricAnomaly), 3.14159265f);
        EXPECT_EQ(moon->OEAfterTime.EccentricAnomaly, moon->OE.EccentricAnomaly);
        const Vec3 target = kEarthAt + offsetAt(moon->OE.EccentricAnomaly);
        if (c.moves) {
            expectNear(moonObject->position(), target, 0.05f);
            EXPECT_NEAR(Vec3::distance(moonObject->position(), kEarthAt), kA, 0.05f);
            EXPECT_EQ(moon->totalVelocity, velocityBefore);
        } else {
            EXPECT_EQ(moonObject->position(), before);
            expectNear(moon->totalVelocity, (target - before) / 0.02f, 3.0f);
            // At normal speed that is about the circular orbit speed.
            if (c.W == 1) {
                EXPECT_NEAR(moon->totalVelocity.magnitude(), std::sqrt(kM * 6.67408e-11f / kA), 10.0f);
            }
        }
        // The central body has nothing to orbit and stays put.
        EXPECT_EQ(earthObject->position(), kEarthAt);
        EXPECT_EQ(earth->totalVelocity, Vec3());
        // Start the next case from the orbit point it describes.
        moonObject->setPosition(kEarthAt + offsetAt(moon->OE.EccentricAnomaly));
    }
}

TEST_F(GravityTest, FastWarpKeepsTheBodyOnItsCircleFrameAfterFrame) {
    RocketManagement::SimulationTime = 100;
    const float E0 = moon->OE.EccentricAnomaly;
    frames(25);
    EXPECT_NEAR(angleGap(moon->OE.EccentricAnomaly, E0 - 25 * stepOf(100)), 0.0f, 1e-3f);
    expectNear(moonObject->position(), kEarthAt + offsetAt(moon->OE.EccentricAnomaly), 0.1f);
    // The moon follows Earth when Earth is moved.
    earthObject->setPosition(kEarthAt + Vec3(1000, 0, 0));
    frames(1);
    expectNear(moonObject->position(), kEarthAt + Vec3(1000, 0, 0) + offsetAt(moon->OE.EccentricAnomaly), 0.1f);
}

TEST_F(GravityTest, BodiesWithNothingToOrbitAreLeftUntouched) {
    struct Case {
        const char* what;
        bool clearFocus;      // no OrbitingPlanet at all
        bool focusWithoutBody; // OrbitingPlanet carries no gravity component
    };
    for (const Case c : {Case{"no OrbitingPlanet", true, false}, Case{"focus is no body", false, true}}) {
        SCOPED_TRACE(c.what);
        if (c.clearFocus) moon->OrbitingPlanet.reset();
        if (c.focusWithoutBody) moon->OrbitingPlanet = scene->createObject("Rock")->ref();
        for (const float W : {1.0f, 100.0f}) {
            RocketManagement::SimulationTime = W;
            const Vec3 before = moonObject->position();
            moon->totalVelocity = {4, 5, 6};
            const float E = moon->OE.EccentricAnomaly;
            frames(2);
            EXPECT_EQ(moonObject->position(), before);
            EXPECT_EQ(moon->totalVelocity, Vec3(4, 5, 6));
            EXPECT_EQ(moon->OE.EccentricAnomaly, E);
        }
    }
}

TEST_F(GravityTest, PausedFramesKeepTheLastVelocity) {
    frames(1);
    const Vec3 v = moon->totalVelocity;
    ASSERT_GT(v.magnitude(), 1000.0f);
    zelvar::Time::timeScale = 0.0f; // a paused game has frames of zero length
    const float E = moon->OE.EccentricAnomaly;
    frames(3);
    EXPECT_EQ(moon->OE.EccentricAnomaly, E);
    EXPECT_EQ(moon->totalVelocity, v);
    EXPECT_TRUE(std::isfinite(moon->totalVelocity.x));
}

TEST_F(GravityTest, MapCopyFollowsTheOrbitScaledAroundTheFocusCopy) {
    struct Case {
        const char* what;
        bool renderer, rendererComponent, earthCopy, moonCopy;
        float W;
        bool placed;
    };
    const Case cases[] = {
        {"full map at normal speed", true, true, true, true, 1, true},
        {"full map under warp", true, true, true, true, 100, true},
        {"no Orbits_Renderer", false, false, true, true, 1, false},
        {"Orbits_Renderer without its component", true, false, true, true, 1, false},
        {"focus has no map copy", true, true, false, true, 1, false},
        {"body has no map copy", true, true, true, false, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CoreTest::TearDown();
        SetUp();
        RocketManagement::SimulationTime = c.W;
        if (c.renderer) {
            SceneObject* r = scene->createObject("Orbits_Renderer");
            if (c.rendererComponent) r->addComponent<ZelvarG::KeplerZelvarRenderer>()->scaleFactor = 0.001f;
        }
        const Vec3 earthMapAt{5, 6, 7}, moonMapStart{-1, -1, -1};
        if (c.earthCopy) scene->createObject("Earth_Map")->setPosition(earthMapAt);
        SceneObject* moonMap = c.moonCopy ? scene->createObject("Moon_Map") : nullptr;
        if (moonMap) moonMap->setPosition(moonMapStart);

        frames(1);

        if (!moonMap) continue;
        if (c.placed)
            expectNear(moonMap->position(), earthMapAt + offsetAt(moon->OE.EccentricAnomaly) * 0.001f, 1e-4f);
        else
            EXPECT_EQ(moonMap->position(), moonMapStart);
    }
}

TEST_F(GravityTest, SceneValuesReadFromJson) {
    gravity g;
    std::string error;
    const auto json = zelvar::JsonRecord::Json::parse(
        R"({"Radius": 6000, "M": 5e24, "HasAtmosphere": true, "AtmosphereHeight": 70000,
            "OE": {"SemiMajorAxis": 1e7, "Inclination": 12.5}})");
    ASSERT_TRUE(zelvar::JsonRecord::readInto(json, g, error)) << error;
    EXPECT_EQ(g.Radius, 6000.0f);
    EXPECT_EQ(g.M, 5e24f);
    EXPECT_TRUE(g.HasAtmosphere);
    EXPECT_EQ(g.AtmosphereHeight, 70000.0f);
    EXPECT_EQ(g.OE.SemiMajorAxis, 1e7f);
    EXPECT_EQ(g.OE.Inclination, 12.5f);
    // Untouched fields keep their defaults.
    EXPECT_EQ(g.GravityInfluenceDistance, 10000.0f);
    EXPECT_EQ(g.groundLevelAirDensity, 1.2f);
    EXPECT_EQ(g.oceanFluidDensity, 997.0f);
}

} // namespace
