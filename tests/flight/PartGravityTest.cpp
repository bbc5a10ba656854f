/*
 * Exercises PartGravity, the component that splits a craft's velocity between fixVelocity and the
 * rigid body, follows the nearest planet, sums the parts and decides on crashes and analytic
 * motion. The tests place a planet and a craft, run a frame or two so that the component has
 * measured its state, then compare its fields with those of the rigid body. Where a single
 * decision is judged, the test writes the inputs into the fields and calls VelocityAdjust,
 * AdjustPosition or update itself. Such calls bypass the clock, so the warp factors in
 * RocketManagement have to be set by hand first.
 */
#include "FlightFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using ZelvarG::PartGravity;
using ZelvarG::RocketManagement;
using zelvar::SceneObject;
using zelvar::Vec3;

// Compares axis by axis with an absolute tolerance. Floats near 1499 lie about 1.2e-4 apart, so
// 1e-3 leaves room for a few roundings. A NaN on either side fails, because no comparison with NaN
// holds.
void expectVec(Vec3 a, Vec3 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

class PartGravityTest : public FlightTest {};

TEST_F(PartGravityTest, VelocitySplitKeepsTheRigidBodyBelowTheThreshold) {
    centreBelow("Earth", 2.0e6);
    SceneObject* craft = makeCraft("C", {});
    frames(1);
    auto* g = craft->getComponent<PartGravity>();
    auto* rb = craft->getComponent<zelvar::RigidBody>();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // At 1x each axis gives its whole multiples of 500, cut toward zero, to fixVelocity and leaves
    // the rest to the rigid body: 620 becomes 500 + 120, -1499 becomes -1000 - 499, and exactly
    // 1000 leaves 0. At 100x and at 0 the whole velocity goes to fixVelocity and the body turns
    // kinematic.
    struct Case {
        float W;
        Vec3 total, fix, rigid;
        bool kinematic;
    } cases[] = {
        {1, {620, -620, 80}, {500, -500, 0}, {120, -120, 80}, false},
        {1, {-1499, 499, 1000}, {-1000, 0, 1000}, {-499, 499, 0}, false},
        {100, {620, -620, 80}, {620, -620, 80}, {0, 0, 0}, true},
        {0, {3, 4, 5}, {3, 4, 5}, {0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.W);
        RocketManagement::SimulationTime = c.W;
        // The total is spread over both holders, here 619, -622, 77 outside and 1, 2, 3 in the
        // body for the first case, so the result is right only if VelocityAdjust adds the two
        // before splitting again.
        g->fixVelocity = c.total - Vec3(1, 2, 3);
        // The 100x case leaves the body kinematic, so each case starts from a dynamic one; the
        // flag checked below is then the choice of this call.
        rb->setKinematic(false);
        rb->setVelocity({1, 2, 3});
        g->VelocityAdjust();
        expectVec(g->totalVelocity, c.total);
        expectVec(g->fixVelocity, c.fix);
        expectVec(rb->velocity(), c.rigid);
        EXPECT_EQ(rb->isKinematic(), c.kinematic);
    }
    // A velocity that is not finite goes outside the physics engine whole.
    RocketManagement::SimulationTime = 1;
    g->fixVelocity = {nan, 0, 0};
    // A nonzero start shows that the body's velocity is really cleared and was not zero already.
    rb->setVelocity({1, 1, 1});
    g->VelocityAdjust();
    EXPECT_TRUE(std::isnan(g->fixVelocity.x));
    expectVec(rb->velocity(), {});
}

TEST_F(PartGravityTest, TheNearestPlanetIsTheCloserByObjectPositionAndStaysWhenOutsideEverySphere) {
    // Two bodies whose spheres overlap, a craft between them nearer the second.
    SceneObject* a = scene->createObject("A", universeObject);
    SceneObject* b = scene->createObject("B", universeObject);
    for (SceneObject* o : {a, b}) {
        o->tag = "Planet";
        auto* g = o->addComponent<ZelvarG::gravity>();
        g->M = 1e6f; // too weak to pull the craft into a crash
        g->Radius = 10;
        g->GravityInfluenceDistance = 1000;
    }
    // Far from every real body of the system, so only A and B are candidates.
    universe->position = {1e15, 0, 0};
    universe->sync();
    // Placed after the universe has been moved and synced, so these positions hold whatever that
    // did to the objects under it. From the origin A is 600 away and B 500, both inside the
    // influence distance of 1000, so distance alone has to decide.
    a->setPosition({-600, 0, 0});
    b->setPosition({500, 0, 0});
    SceneObject* craft = makeCraft("C", {});
    frames(1);
    auto* g = craft->getComponent<PartGravity>();
    EXPECT_EQ(g->NearestPlanet.get(), b);
    // Outside both spheres: the last planet stays.
    craft->setPosition({5000, 5000, 0});
    // From here B is about 6700 away and A about 7500, both far beyond 1000. The reference must
    // not become null, since the elements and the altitude need a planet to refer to.
    frames(1);
    EXPECT_EQ(g->NearestPlanet.get(), b);
}

TEST_F(PartGravityTest, AdjustPositionCentresThePartsWithoutMovingThem) {
    centreBelow("Earth", 2.0e6);
    SceneObject* craft = makeCraft("C", {}, 2);
    // With the craft turned, a shift made along world y instead of the craft's own up axis would
    // show in the world positions below.
    craft->setEulerAngles({0, 0, 90}); // its up axis along world −x
    craft->child(0)->setLocalPosition({0, 3, 0});
    craft->child(1)->setLocalPosition({0, 9, 0}); // with Height 1: spans 2 to 10
    const Vec3 before0 = craft->child(0)->position(), before1 = craft->child(1)->position();
    auto* g = craft->getComponent<PartGravity>();
    // The span from 2 to 10 gives a height of 8 and a middle of 6. The parts move down by 6, from
    // 3 and 9 to -3 and 3, and the craft moves up its own axis by 6, which is world (-6, 0, 0).
    // The two shifts cancel, so the parts stay where they were.
    g->AdjustPosition();
    EXPECT_FLOAT_EQ(g->spacecraftHeight, 8.0f);
    EXPECT_NEAR(craft->child(0)->localPosition().y, -3.0f, 1e-5f);
    EXPECT_NEAR(craft->child(1)->localPosition().y, 3.0f, 1e-5f);
    expectVec(craft->position(), {-6, 0, 0});
    expectVec(craft->child(0)->position(), before0);
    expectVec(craft->child(1)->position(), before1);
}

TEST_F(PartGravityTest, MassAndCentreOfMassFollowTheParts) {
    centreBelow("Earth", 2.0e6);
    SceneObject* craft = makeCraft("C", {}, 3);
    // One heavy part at the top makes the centre of mass differ from the middle of the stack:
    // 18000 / 6000 is 3, which is 1 above the middle at 2.
    craft->child(2)->getComponent<ZelvarG::VABMode>()->actualMass = 4000.0f;
    frames(1);
    auto* g = craft->getComponent<PartGravity>();
    auto* rb = craft->getComponent<zelvar::RigidBody>();
    EXPECT_FLOAT_EQ(g->totalMass, 6000.0f);
    EXPECT_FLOAT_EQ(g->M2, 6000.0f);
    EXPECT_FLOAT_EQ(rb->mass(), 6000.0f);
    // Parts at local y 0, 2, 4 (before the recentring by 2): (0 + 2000 + 16000) / 6000 − 2.
    EXPECT_NEAR(rb->centerOfMass().y, 3.0f - 2.0f, 1e-4f);
    // Massless parts: the body keeps its last good mass.
    for (SceneObject* p : craft->children()) p->getComponent<ZelvarG::VABMode>()->actualMass = 0.0f;
    frames(1);
    EXPECT_FLOAT_EQ(rb->mass(), 6000.0f);
}

TEST_F(PartGravityTest, FastWarpMovesOnlyStableOrbitsAnalytically) {
    SceneObject* craft = orbitingCraft("Earth", 100000);
    frames(2);
    auto* g = craft->getComponent<PartGravity>();
    struct Case {
        float W, e;
        bool analytic;
    } cases[] = {{100, 0.5f, true}, {1000, 0.89f, true}, {100, 0.9f, false}, {10, 0.5f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.W << " " << c.e);
        // Both factors are set because update is called without the clock, which otherwise carries
        // the requested factor over into SimulationTime.
        RocketManagement::SimulationTime = c.W;
        RocketManagement::actualSimulationTime = c.W;
        // Cleared so that a true value must come from this update and not from the case before.
        g->stableOrbitLastFrame = false;
        // The craft really flies a near circle, so a refusal at 0.9 shows that update decides by
        // the stored eccentricity. The bound is exclusive: 0.89 still moves analytically, 0.9 does
        // not, and 10x is too slow whatever the eccentricity.
        g->OE.Eccentricity = c.e;
        g->OE.ReferencePlanet = "Earth";
        g->update();
        EXPECT_EQ(g->stableOrbitLastFrame, c.analytic);
    }
}

TEST_F(PartGravityTest, CrashesOnlyOnAJumpOfMoreThan40NearTheGroundAtNormalSpeed) {
    // At 500 m and 1x, 40.0 is survived and 40.1 is not, and -41 shows that the sign does not
    // matter. Being 1500 m up or running at 3x spares even 400. The last two cases have no
    // acceleration at all: depth alone destroys the craft at -100 but not at -99.
    struct Case {
        float altitude, acceleration, W;
        bool destroyed;
    } cases[] = {
        {500, 40.0f, 1, false}, {500, 40.1f, 1, true}, {500, -41.0f, 1, true},
        {1500, 400.0f, 1, false}, {500, 400.0f, 3, false}, {-100, 0.0f, 1, true}, {-99, 0.0f, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.altitude << " " << c.acceleration << " " << c.W);
        // Puts the surface 5000 m below the origin, so an altitude of 500 means y = -4500. The
        // craft's first frame thus passes well above the ground.
        centreBelow("Earth", double(body("Earth").Radius) + 5000.0);
        SceneObject* craft = makeCraft("C", {});
        frames(1);
        auto* g = craft->getComponent<PartGravity>();
        RocketManagement::SimulationTime = RocketManagement::actualSimulationTime = c.W;
        // Move the craft to the altitude asked for, then let one frame judge the jump.
        craft->setPosition({0, c.altitude - 5000.0f, 0});
        g->Altitude = c.altitude;
        g->Acceleration = c.acceleration;
        g->update();
        // update only marks the craft for destruction, so the mark is read before the next frame
        // runs.
        EXPECT_EQ(craft->destroyPending(), c.destroyed);
        frames(1);
        RocketManagement::SimulationTime = RocketManagement::actualSimulationTime = 1;
    }
}

TEST_F(PartGravityTest, GravityPullsTowardThePlanetAndTheElementsDescribeTheState) {
    const double r = double(body("Earth").Radius) + 200000.0;
    centreBelow("Earth", r);
    SceneObject* craft = makeCraft("C", {1000, 0, 0});
    frames(1);
    auto* g = craft->getComponent<PartGravity>();
    // The first frame has already added some fall, so only the growth from here on is compared.
    const float fall = g->totalVelocity.y;
    frames(10);
    const double g0 = mu("Earth") / (r * r);
    // Ten frames of 0.02 s: the downward speed grows by g·0.2.
    EXPECT_NEAR(g->totalVelocity.y - fall, -g0 * 0.2, g0 * 0.2 * 0.02);
    EXPECT_EQ(g->OE.ReferencePlanet, "Earth");
    // Far slower than a circular orbit and moving sideways: it is at its highest point, and its
    // lowest lies deep inside the planet.
    EXPECT_NEAR(g->OE.Apoapsis, r, 1e3);
    EXPECT_LT(g->OE.Periapsis, body("Earth").Radius * 0.5f);
    EXPECT_GT(g->Altitude, 199000.0f);
}

} // namespace
