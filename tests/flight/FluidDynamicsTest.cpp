#include "flight/FluidDynamics.h"

#include "engine/physics/PhysicsFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using ZelvarG::FluidDynamics::FluidDynamics;
using zelvar::ForceMode;
using zelvar::Quat;
using zelvar::Vec3;
using zelvar::test::expectNear;

TEST(FluidDynamics, ForceFormulas) {
    struct Case {
        const char* what;
        float got, want;
    };
    const Case cases[] = {
        {"drag", FluidDynamics::Drag(0.5f, 2, 1.2f, 10), 60.0f},
        {"drag at rest", FluidDynamics::Drag(0.5f, 2, 1.2f, 0), 0.0f},
        {"drag grows with the square of speed", FluidDynamics::Drag(0.2f, 1, 1, -20), 40.0f},
        {"lift", FluidDynamics::Lift(0.1f, 2, 1.2f, 10), 75.398f},
        {"lift below zero angle", FluidDynamics::Lift(-0.1f, 2, 1.2f, 10), -75.398f},
        {"buoyancy", FluidDynamics::Buoyancy(1, 1), 9.81f},
        {"buoyancy in sea water", FluidDynamics::Buoyancy(2, 997), 19561.14f},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.got, c.want, 1e-3f * (1.0f + std::fabs(c.want))) << c.what;
}

TEST(FluidDynamics, DivIsComponentWise) {
    EXPECT_EQ(FluidDynamics::Div({6, -8, 1}, {2, 4, 0.5f}), Vec3(3, -2, 2));
    const Vec3 byZero = FluidDynamics::Div({1, -1, 0}, {0, 0, 0});
    EXPECT_TRUE(std::isinf(byZero.x) && byZero.x > 0);
    EXPECT_TRUE(std::isinf(byZero.y) && byZero.y < 0);
    EXPECT_TRUE(std::isnan(byZero.z));
}

/// A box body 1 × 2 × 3 m, turned 90 degrees about y, so its three principal moments differ and
/// world and body axes are exchanged.
class TorqueTest : public zelvar::test::PhysicsFixture {
protected:
    void SetUp() override {
        PhysicsFixture::SetUp();
        rb = boxBody("craft", {10, 0, 0}, {1, 2, 3}, 6.0f);
        rb->object()->setRotation(Quat::euler(0, 90, 0));
        step(); // the body joins the world and gets its inertia
        I = rb->inertiaTensor();
    }
    zelvar::RigidBody* rb = nullptr;
    Vec3 I;
};

TEST_F(TorqueTest, ToDeltaTorqueByMode) {
    ASSERT_NE(I.x, I.y);
    ASSERT_NE(I.y, I.z);
    // Turned 90 degrees about y, world x is body -z and world z is body x, so world torque
    // (1, 2, 3) divides as (1 / Iz, 2 / Iy, 3 / Ix).
    const Vec3 perInertia{1 / I.z, 2 / I.y, 3 / I.x};
    const float dt = zelvar::Time::fixedDeltaTime;
    struct Case {
        ForceMode mode;
        Vec3 want;
    };
    const Case cases[] = {
        {ForceMode::Force, perInertia * dt},
        {ForceMode::Acceleration, Vec3(1, 2, 3) * dt},
        {ForceMode::Impulse, perInertia},
        {ForceMode::VelocityChange, Vec3(1, 2, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Vec3 torque{1, 2, 3};
        FluidDynamics::ToDeltaTorque(torque, c.mode, *rb);
        expectNear(torque, c.want, 1e-5f * (1.0f + c.want.magnitude()));
    }
}

TEST_F(TorqueTest, ForceAtTheCentreOfMassTurnsNothing) {
    rb->setCenterOfMass({0.2f, -0.3f, 0.4f});
    for (const ForceMode mode : {ForceMode::Force, ForceMode::Acceleration, ForceMode::Impulse, ForceMode::VelocityChange}) {
        const Vec3 t = FluidDynamics::ForceToTorque({30, -40, 50}, rb->worldCenterOfMass(), *rb, mode);
        EXPECT_EQ(t, Vec3()) << static_cast<int>(mode);
    }
}

TEST_F(TorqueTest, ForceOffTheCentreTurnsAboutItByTheLeverArm) {
    const Vec3 com = rb->worldCenterOfMass();
    // r × F = (1, 0, 0) × (0, 0, 10) = (0, -10, 0) in the engine's handedness.
    expectNear(FluidDynamics::ForceToTorque({0, 0, 10}, com + Vec3(1, 0, 0), *rb, ForceMode::VelocityChange),
               {0, -10, 0}, 1e-5f);
    // An impulse off the centre: the spin it gives agrees with the physics engine's own.
    const Vec3 J{0, 3, -2}, at = com + Vec3(0.3f, 0.1f, 0.5f);
    const Vec3 predicted = FluidDynamics::ForceToTorque(J, at, *rb, ForceMode::Impulse);
    rb->addForceAtPosition(J, at, ForceMode::Impulse);
    step();
    // Within the gyroscopic drift of the one step the engine takes with that spin.
    expectNear(rb->angularVelocity(), predicted, 0.02f * predicted.magnitude());
    // A wrong lever arm or an inertia left undivided would be far off.
    EXPECT_GT(predicted.magnitude(), 0.05f);
}

} // namespace
