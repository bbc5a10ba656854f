#include "PhysicsFixture.h"

#include "engine/math/MathUtil.h"
#include "engine/physics/FixedJoint.h"

#include <cmath>

using namespace zelvar;
using namespace zelvar::test;

namespace {

// Pushes its body with a constant world force every physics step.
class Thruster : public Component {
public:
    Vec3 force;
    void fixedUpdate() override { getComponent<RigidBody>()->addForce(force); }
};

using RigidBodyMotion = PhysicsFixture;

TEST_F(RigidBodyMotion, ConstantForceThroughTheFrameLoopMatchesAnalyticMotion) {
    SceneManager::registerScene("Push", [](Scene& s) {
        SceneObject* o = s.createObject("Body");
        o->setPosition({1, 2, 3});
        o->addComponent<BoxCollider>();
        auto* rb = o->addComponent<RigidBody>();
        rb->setMass(2.0f);
        o->addComponent<Thruster>()->force = {4, 0, -2};
    });
    Time::forcedFrameTime = 0.02f;
    ASSERT_TRUE(SceneManager::loadScene("Push"));
    const int frames = 50;
    for (int i = 0; i < frames; ++i) FrameLoop::runFrame(0.0f);

    SceneObject* o = SceneManager::activeScene()->find("Body");
    auto* rb = o->getComponent<RigidBody>();
    const Vec3 a{2, 0, -1};
    const float dt = 0.02f, t = frames * dt;
    expectNear(rb->velocity(), a * t, 1e-4f);
    // Semi-implicit Euler: x_n = a·dt²·n(n+1)/2, within a·t·dt/2 of the exact ½at².
    expectNear(o->position(), Vec3{1, 2, 3} + a * (dt * dt * frames * (frames + 1) * 0.5f), 1e-4f);
    const Vec3 exact = Vec3{1, 2, 3} + a * (0.5f * t * t);
    EXPECT_LE((o->position() - exact).magnitude(), a.magnitude() * t * dt * 0.5f + 1e-4f);
    expectNear(rb->angularVelocity(), Vec3::zero(), 1e-6f);
}

TEST_F(RigidBodyMotion, ZeroDragKeepsSpeedAndDragDampsPerStep) {
    RigidBody* free = boxBody("Free", {0, 0, 0});
    free->setVelocity({3, -1, 2});
    RigidBody* damped = boxBody("Damped", {0, 50, 0});
    damped->setDrag(2.0f);
    damped->setVelocity({3, -1, 2});
    RigidBody* spin = boxBody("Spin", {0, -50, 0});
    spin->setAngularDrag(3.0f);
    spin->setAngularVelocity({0, 5, 0});

    const int n = 100;
    step(n);
    expectNear(free->velocity(), {3, -1, 2}, 1e-5f);
    expectNear(free->object()->position(), Vec3{3, -1, 2} * (n * 0.02f), 1e-3f);
    const float linear = std::pow(1.0f - 2.0f * 0.02f, float(n));
    expectNear(damped->velocity(), Vec3{3, -1, 2} * linear, 1e-4f);
    // Angular drag 3 (the spacecraft value): spin falls by a factor 0.94 each 0.02 s step.
    const float angular = std::pow(1.0f - 3.0f * 0.02f, float(n));
    EXPECT_NEAR(spin->angularVelocity().y, 5.0f * angular, 1e-4f);
    EXPECT_LT(spin->angularVelocity().magnitude(), 0.02f);
}

// A force off the centre of mass must turn the body exactly as the equivalent torque does, and
// both must turn it the way Quat::angleAxis turns things about the torque axis.
struct TurnCase {
    Vec3 force, offset, axis;
};

class RigidBodyTurn : public PhysicsFixture, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(RigidBodyTurn, ForceOffCentreTurnsLikeTorqueAndLikeAngleAxis) {
    const TurnCase c = GetParam();
    RigidBody* pushed = sphereBody("Pushed", {0, 0, 0}, 0.5f, 2.0f);
    RigidBody* twisted = sphereBody("Twisted", {10, 0, 0}, 0.5f, 2.0f);
    // Solid sphere: I = 2/5·m·r² = 0.2 kg·m² on every axis.
    expectNear(pushed->inertiaTensor(), {0.2f, 0.2f, 0.2f}, 1e-5f);

    pushed->addForceAtPosition(c.force, c.offset, ForceMode::Impulse);
    twisted->addTorque(Vec3::cross(c.offset, c.force), ForceMode::Impulse);
    step();

    const Vec3 w = Vec3::cross(c.offset, c.force) / 0.2f;
    expectNear(pushed->angularVelocity(), w, 1e-4f);
    expectNear(twisted->angularVelocity(), w, 1e-4f);
    expectNear(pushed->velocity(), c.force / 2.0f, 1e-5f);
    expectNear(twisted->velocity(), Vec3::zero(), 1e-6f);

    // After one step the body has turned by |ω|·dt about +axis, the same rotation angleAxis gives.
    const Quat expected = Quat::angleAxis(w.magnitude() * 0.02f * MathUtil::kRad2Deg, c.axis);
    EXPECT_LT(Quat::angle(pushed->object()->rotation(), expected), 0.01f);
    EXPECT_LT(Quat::angle(twisted->object()->rotation(), expected), 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Axes, RigidBodyTurn,
                         ::testing::Values(TurnCase{{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  // front pushed right: yaw
                                           TurnCase{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  // right side pushed up: roll
                                           TurnCase{{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}));// top pushed forward: pitch

TEST_F(RigidBodyMotion, TorqueAboutUpSwingsForwardTowardRightAsAngleAxisDoes) {
    RigidBody* rb = sphereBody("Craft", {0, 0, 0}, 0.5f, 1.0f);
    for (int i = 0; i < 10; ++i) {
        rb->addTorque({0, 1, 0});
        step();
    }
    const Vec3 fwd = rb->object()->forward();
    const Vec3 byQuat = Quat::angleAxis(10.0f, Vec3::up()) * Vec3::forward();
    EXPECT_GT(byQuat.x, 0.0f);
    EXPECT_GT(fwd.x, 0.01f);
    EXPECT_NEAR(fwd.y, 0.0f, 1e-5f);
    EXPECT_GT(rb->angularVelocity().y, 0.0f);
}

// Each mode scales with mass and step as its units say.
struct ModeCase {
    ForceMode mode;
    bool perMass;
    bool perStep;
};

class ForceModes : public PhysicsFixture, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ForceModes, LinearAndAngularResponseScaleWithMassAndStep) {
    const ModeCase c = GetParam();
    for (float mass : {1.0f, 4.0f}) {
        for (float dt : {0.02f, 0.01f}) {
            SetUp();
            RigidBody* rb = sphereBody("Body", {0, 0, 0}, 0.5f, mass);
            const float inertia = 0.4f * mass * 0.25f;
            rb->addForce({8, 0, 0}, c.mode);
            rb->addTorque({0, 0, 2}, c.mode);
            step(1, dt);
            const float k = c.perStep ? dt : 1.0f;
            EXPECT_NEAR(rb->velocity().x, 8.0f * k / (c.perMass ? mass : 1.0f), 1e-4f) << mass << " kg, " << dt << " s";
            EXPECT_NEAR(rb->angularVelocity().z, 2.0f * k / (c.perMass ? inertia : 1.0f), 1e-3f) << mass << " kg, " << dt << " s";
            // The change happens once: the next step adds nothing.
            const Vec3 v = rb->velocity();
            step(1, dt);
            expectNear(rb->velocity(), v, 1e-6f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ForceModes,
                         ::testing::Values(ModeCase{ForceMode::Force, true, true},
                                           ModeCase{ForceMode::Acceleration, false, true},
                                           ModeCase{ForceMode::Impulse, true, false},
                                           ModeCase{ForceMode::VelocityChange, false, false}));

TEST_F(RigidBodyMotion, RelativeForceAndTorqueUseTheObjectsAxes) {
    RigidBody* rb = sphereBody("Body", {0, 0, 0}, 0.5f, 1.0f);
    rb->object()->setRotation(Quat::angleAxis(90.0f, Vec3::up())); // local +z is world +x
    rb->addRelativeForce({0, 0, 3}, ForceMode::VelocityChange);
    rb->addRelativeTorque({1, 0, 0}, ForceMode::VelocityChange);   // local +x is world −z
    step();
    expectNear(rb->velocity(), {3, 0, 0}, 1e-5f);
    expectNear(rb->angularVelocity(), {0, 0, -1}, 1e-5f);
}

TEST_F(RigidBodyMotion, CentreOfMassOverrideChangesTurningButNotThePose) {
    const Vec3 start{5, 1, -2};
    const Quat turn = Quat::angleAxis(30.0f, {0, 1, 0});
    // Three equal boxes; the force goes in at the same point of each, local (0, 0, 1).
    RigidBody* bodies[3];
    const float comZ[3] = {0.0f, 1.0f, 2.0f};
    for (int i = 0; i < 3; ++i) {
        bodies[i] = boxBody("Box", start + Vec3{0, 10.0f * i, 0});
        bodies[i]->object()->setRotation(turn);
        if (comZ[i] != 0.0f) bodies[i]->setCenterOfMass({0, 0, comZ[i]});
    }
    step();
    for (int i = 0; i < 3; ++i) {
        SceneObject* o = bodies[i]->object();
        expectNear(o->position(), start + Vec3{0, 10.0f * i, 0}, 1e-5f);
        EXPECT_LT(Quat::angle(o->rotation(), turn), 1e-3f);
        expectNear(bodies[i]->worldCenterOfMass(), o->transformPoint({0, 0, comZ[i]}), 1e-5f);
        expectNear(bodies[i]->centerOfMass(), {0, 0, comZ[i]}, 1e-6f);
        bodies[i]->addForceAtPosition(o->right(), o->transformPoint({0, 0, 1}), ForceMode::Impulse);
    }
    step();
    // The point ahead of the centre turns the body one way, at it not at all, behind it the other way.
    EXPECT_GT(bodies[0]->angularVelocity().y, 0.5f);
    EXPECT_NEAR(bodies[1]->angularVelocity().magnitude(), 0.0f, 1e-4f);
    EXPECT_LT(bodies[2]->angularVelocity().y, -0.1f);

    // Back to the computed centre: the object still does not jump.
    const Vec3 before = bodies[1]->object()->position();
    bodies[1]->resetCenterOfMass();
    expectNear(bodies[1]->centerOfMass(), Vec3::zero(), 1e-6f);
    expectNear(bodies[1]->object()->position(), before, 1e-6f);
    step();
    expectNear(bodies[1]->object()->position(), before + bodies[1]->velocity() * 0.02f, 1e-4f);
}

TEST_F(RigidBodyMotion, InertiaTensorComesFromTheCollidersAndMass) {
    RigidBody* box = boxBody("Box", {0, 0, 0}, {1, 2, 3}, 12.0f);
    // m/12·(b² + c², a² + c², a² + b²)
    expectNear(box->inertiaTensor(), {13, 10, 5}, 1e-3f);
    EXPECT_LT(Quat::angle(box->inertiaTensorRotation(), Quat::identity()), 1e-3f);
    box->setMass(24.0f);
    expectNear(box->inertiaTensor(), {26, 20, 10}, 2e-3f);

    // Two equal spheres on the diagonal of the xy plane: the smallest moment lies along it.
    SceneObject* pair = object("Pair", {0, 20, 0});
    for (Vec3 p : {Vec3{1, 1, 0}, Vec3{-1, -1, 0}}) {
        SceneObject* s = object("Ball", {}, pair);
        s->setLocalPosition(p);
        s->addComponent<SphereCollider>()->setRadius(0.5f);
    }
    auto* rb = pair->addComponent<RigidBody>();
    rb->setMass(2.0f);
    expectNear(rb->centerOfMass(), Vec3::zero(), 1e-5f);
    const Vec3 moments = rb->inertiaTensor();
    const Quat axes = rb->inertiaTensorRotation();
    int smallest = 0;
    for (int i = 1; i < 3; ++i)
        if (moments[i] < moments[smallest]) smallest = i;
    Vec3 unit;
    unit[smallest] = 1.0f;
    const Vec3 along = axes * unit;
    EXPECT_NEAR(std::fabs(Vec3::dot(along, Vec3{1, 1, 0}.normalized())), 1.0f, 1e-4f);
    // Each sphere: 0.4·1·0.25 = 0.1 about its centre; along the diagonal nothing more is added.
    EXPECT_NEAR(moments[smallest], 0.2f, 1e-4f);
    // About z both sit at distance √2: 0.2 + 2·1·2 = 4.2.
    EXPECT_NEAR(moments[0] + moments[1] + moments[2], 0.2f + 4.2f + 4.2f, 1e-3f);
}

TEST_F(RigidBodyMotion, MovedByCodeKeepsItsVelocity) {
    RigidBody* rb = boxBody("Body", {0, 0, 0});
    rb->setVelocity({2, 0, 0});
    rb->setAngularVelocity({0, 1, 0});
    step();
    rb->object()->setPosition({100, 5, 0});
    step();
    expectNear(rb->velocity(), {2, 0, 0}, 1e-5f);
    expectNear(rb->angularVelocity(), {0, 1, 0}, 1e-5f);
    expectNear(rb->object()->position(), {100.04f, 5, 0}, 1e-4f);

    // The same when the move comes from a parent (the universe shift).
    SceneObject* universe = object("Universe");
    rb->object()->setParent(universe);
    universe->setPosition({-50, 0, 0});
    step();
    expectNear(rb->object()->position(), {50.08f, 5, 0}, 1e-3f);
    expectNear(rb->velocity(), {2, 0, 0}, 1e-5f);
}

TEST_F(RigidBodyMotion, ABodyBelowAMovingBodyKeepsItsOwnMotion) {
    RigidBody* inner = boxBody("Inner", {0, 3, 0}); // made first, so creation order is no help
    RigidBody* outer = boxBody("Outer", {0, 0, 0});
    inner->object()->setParent(outer->object());
    outer->setVelocity({1, 0, 0});
    inner->setVelocity({0, 0, -2});
    step(50);
    // Each follows its own velocity, whatever the parent does.
    expectNear(outer->object()->position(), {1, 0, 0}, 1e-4f);
    expectNear(inner->object()->position(), {0, 3, -2}, 1e-4f);
    expectNear(inner->velocity(), {0, 0, -2}, 1e-5f);
}

TEST_F(RigidBodyMotion, KinematicBodiesIgnoreForcesAndFollowTheirObject) {
    RigidBody* rb = boxBody("Kinematic", {0, 0, 0});
    rb->setKinematic(true);
    rb->setUseGravity(true);
    rb->addForce({100, 0, 0});
    rb->addTorque({0, 100, 0}, ForceMode::Impulse);
    step(5);
    expectNear(rb->object()->position(), Vec3::zero(), 1e-6f);
    EXPECT_LT(Quat::angle(rb->object()->rotation(), Quat::identity()), 1e-4f);
    expectNear(rb->velocity(), Vec3::zero(), 1e-6f);

    // Moved by code: the simulation follows at once (a ray finds it there).
    rb->object()->setPosition({0, 0, 10});
    RaycastHit hit;
    ASSERT_TRUE(world().raycast({0, 0, 0}, {0, 0, 1}, 100, ~0u, hit));
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);

    // Made dynamic again, forces work.
    rb->setKinematic(false);
    rb->setUseGravity(false);
    rb->addForce({0, 0, 50}, ForceMode::VelocityChange);
    step();
    EXPECT_NEAR(rb->velocity().z, 50.0f, 1e-4f);
}

TEST_F(RigidBodyMotion, KinematicMovePositionPushesDynamicBodies) {
    RigidBody* pusher = boxBody("Pusher", {0, 0, 0});
    pusher->setKinematic(true);
    RigidBody* box = boxBody("Box", {1.2f, 0, 0});
    for (int i = 1; i <= 30; ++i) {
        pusher->movePosition({0.05f * i, 0, 0});
        step();
    }
    expectNear(pusher->object()->position(), {1.5f, 0, 0}, 1e-5f);
    EXPECT_GT(box->object()->position().x, 2.3f);
    EXPECT_GT(box->velocity().x, 1.0f);
}

TEST_F(RigidBodyMotion, GravityOnlyForBodiesThatUseIt) {
    RigidBody* falling = boxBody("Falling", {0, 0, 0});
    falling->setUseGravity(true);
    RigidBody* floating = boxBody("Floating", {10, 0, 0});
    world().setGravity({0, -2, 0});
    step(50);
    EXPECT_NEAR(falling->velocity().y, -2.0f, 1e-4f);
    expectNear(floating->velocity(), Vec3::zero(), 1e-6f);
}

TEST_F(RigidBodyMotion, FixedJointMakesTwoBodiesMoveAsOne) {
    RigidBody* a = boxBody("A", {0, 0, 0});
    RigidBody* b = boxBody("B", {0, 0, 1.5f});
    a->object()->addComponent<FixedJoint>()->connectedBody = b;
    step();
    a->addForce({0, 0, 2}, ForceMode::VelocityChange);
    step(50);
    expectNear(a->velocity(), b->velocity(), 0.02f);
    EXPECT_NEAR(a->velocity().z + b->velocity().z, 2.0f, 0.05f);
    EXPECT_NEAR(Vec3::distance(a->object()->position(), b->object()->position()), 1.5f, 0.01f);
}

} // namespace
