/*
 * Drives a particle emitter by hand in fixed small time steps and checks the counts, colours,
 * positions and velocities of what it holds. The fixture makes one emitter at full quality,
 * shooting straight along its axis at 2 m/s with a life of one second, and the tests then change
 * single settings. Setting the rate to 0 leaves emit() as the sole source, which makes exact
 * counts possible.
 */
#include "engine/core/Scene.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/QualitySettings.h"

#include <gtest/gtest.h>

using namespace zelvar;

namespace {

class ParticleEmitterTest : public ::testing::Test {
protected:
    void SetUp() override {
        QualitySettings::setLevel(5); // full density: counts below are exact
        obj = scene.createObject("emitter");
        pe = obj->addComponent<ParticleEmitter>();
        pe->coneAngle = 0;
        pe->startSpeed = 2;
        pe->startLifetime = 1;
    }
    // The quality level is static state, so it would carry over into later tests.
    void TearDown() override { QualitySettings::resetStatics(); }
    // The 1e-4 margin absorbs the rounding of the summed steps: run(0.5f) makes 25 steps of 0.02,
    // not 26.
    void run(float seconds, float dt = 0.02f) {
        for (float t = 0; t < seconds - 1e-4f; t += dt) pe->simulate(dt);
    }
    Scene scene;
    SceneObject* obj;
    ParticleEmitter* pe;
};

TEST_F(ParticleEmitterTest, EmitsAtItsRateAndParticlesDieAtTheirLifetime) {
    pe->rateOverTime = 50;
    run(0.5f);
    EXPECT_NEAR(pe->particleCount(), 25, 1);
    run(2.0f);
    EXPECT_NEAR(pe->particleCount(), 50, 1); // one second's worth is alive at any time
    pe->stop();
    EXPECT_TRUE(pe->isAlive());
    // 53 steps, or 1.06 s, so even a particle born just before stop() outlives its second.
    run(1.05f);
    EXPECT_EQ(pe->particleCount(), 0);
    EXPECT_FALSE(pe->isAlive());
}

TEST_F(ParticleEmitterTest, StartValuesApplyToNewParticlesOnly) {
    pe->rateOverTime = 0;
    pe->startColor = Rgba::red();
    pe->emit(1);
    pe->startColor = Rgba::blue();
    pe->startLifetime = 3;
    pe->emit(1);
    ASSERT_EQ(pe->particleCount(), 2);
    EXPECT_EQ(pe->particles()[0].color, Rgba::red());
    EXPECT_EQ(pe->particles()[1].color, Rgba::blue());
    EXPECT_FLOAT_EQ(pe->particles()[1].lifetime, 3.0f);
}

TEST_F(ParticleEmitterTest, LocalParticlesMoveWithTheObjectWorldOnesStay) {
    pe->rateOverTime = 0;
    for (SimulationSpace space : {SimulationSpace::Local, SimulationSpace::World}) {
        pe->clear();
        obj->setPosition({0, 0, 0});
        pe->simulationSpace = space;
        pe->emit(1);
        run(0.5f);
        Vec3 before = pe->worldPosition(pe->particles()[0]);
        EXPECT_TRUE(before == Vec3(0, 0, 1)) << "half a second at 2 m/s along +z";
        obj->setPosition({10, 0, 0});
        Vec3 after = pe->worldPosition(pe->particles()[0]);
        if (space == SimulationSpace::Local) EXPECT_TRUE(after == Vec3(10, 0, 1));
        else EXPECT_TRUE(after == before);
    }
}

TEST_F(ParticleEmitterTest, ConeGravityAndTheCap) {
    pe->rateOverTime = 0;
    pe->coneAngle = 30;
    pe->emit(200);
    for (auto& p : pe->particles()) EXPECT_LE(Vec3::angle(p.velocity, {0, 0, 1}), 30.0f + 1e-3f);
    pe->clear();
    pe->coneAngle = 0;
    pe->gravityModifier = 1;
    pe->emit(1);
    // 49 steps (0.98 s) stay just short of the lifetime, so particles()[0] still exists when it is
    // read.
    run(1.0f - 0.02f);
    EXPECT_LT(pe->particles()[0].velocity.y, -9.0f);
    pe->clear();
    pe->maxParticles = 7;
    pe->emit(20);
    EXPECT_EQ(pe->particleCount(), 7);
}

TEST_F(ParticleEmitterTest, OneShotStopsAfterItsDurationAndLowQualityEmitsLess) {
    pe->loop = false;
    pe->duration = 0.5f;
    pe->rateOverTime = 40;
    // Longer than the run, so the count is everything emitted: 40 per second for 0.5 s gives 20.
    pe->startLifetime = 10;
    run(2.0f);
    EXPECT_FALSE(pe->isEmitting());
    EXPECT_NEAR(pe->particleCount(), 20, 1);
    QualitySettings::setLevel(0);
    // The level changes before the restart; at full density this half second would again give
    // about 20.
    pe->clear();
    pe->play();
    run(0.5f);
    EXPECT_LT(pe->particleCount(), 15);
}

} // namespace
