// Engines in flight: what a burn takes from the tanks and what it does to the craft's velocity,
// measured on crafts made by the loader from the shipped catalogue.
#include "PartFlightFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "partbehaviours/RocketEngine.h"

#include <cmath>

using namespace zelvar;
using namespace ZelvarG;

namespace {

class RocketEngineTest : public PartFlightTest {};

// A C tank (default size) with a Compact Engine under it; or a Fuel Pump on the tank feeding,
// through a pipe, an engine held under the tank by a structural cylinder (no container joins it).
const std::vector<PartSpec> kStacked = {
    {"C Fuel Tank", 1, {2}, {0, 1.25f, 0}},
    {"Compact Engine", 2, {1}, {0, 0, 0}},
};
const std::vector<PartSpec> kPiped = {
    {"C Fuel Tank", 1, {3, 4}, {0, 1.25f, 0}},
    {"Fuel Pump", 3, {1}, {0, 2.35f, 0}, {}, 2},
    {"Structural Cylinder", 4, {1, 2}, {0, 0, 0}},
    {"Compact Engine", 2, {4}, {0, -0.5f, 0}},
};

float moles(SceneObject* p) { return p->getComponent<pipeManager>()->fluidContent.moles[0]; }

} // namespace

TEST_F(RocketEngineTest, ABurnTakesWhatTheCommandAsksAndPushesAsThrustAndMassPredict) {
    struct Case {
        const char* what;
        const std::vector<PartSpec>* craft;
        float throttle;  // LoadRocket::ThrottlePower
        float warp = 1;  // RocketManagement::actualSimulationTime
        bool paused = false;
        bool emptyTank = false;
        bool thrusts = true;
    };
    const Case cases[] = {
        {"full command, tank stacked above", &kStacked, 0.1f},
        {"half command", &kStacked, 0.05f},
        {"an empty tank", &kStacked, 0.1f, 1, false, true, false},
        {"a tank reached only through a pump's pipe", &kPiped, 0.1f},
        {"warp", &kStacked, 0.1f, 3, false, false, false},
        {"pause", &kStacked, 0.1f, 1, true, false, false},
    };
    constexpr float kAltitude = 100000.0f; // above the air
    constexpr int kSteps = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        buildWorld(kAltitude);
        SceneObject* craft = makeCraft(*c.craft);
        SceneObject* tank = part(craft, "C Fuel Tank");
        SceneObject* engineObj = part(craft, "Compact Engine");
        ASSERT_TRUE(tank && engineObj);
        auto* engine = engineObj->getComponent<RocketEngine>();
        ASSERT_NE(engine, nullptr);
        if (c.emptyTank) tank->getComponent<pipeManager>()->fluidContent.moles[0] = 0;
        frames(30); // settle: the pump fills, masses and centres are current
        PartGravity* g = body(craft);
        auto propellant = [&] {
            float q = moles(tank);
            if (SceneObject* pump = part(craft, "Fuel Pump")) q += moles(pump);
            return q;
        };

        LoadRocket::ThrottlePower = c.throttle;
        RocketManagement::actualSimulationTime = c.warp;
        CallScene::GamePaused = c.paused;
        vab(engineObj)->ActivationClick = true;
        frames(1); // the engine starts in this frame's update
        ASSERT_TRUE(engine->EngineOn);
        if (c.craft == &kPiped) {
            auto* pm = engineObj->getComponent<pipeManager>();
            ASSERT_TRUE(pm->connected_id.empty()) << "no container is joined to the engine";
            ASSERT_EQ(pm->endPipeOrigin_id, std::vector<int>{3});
        }
        const float q0 = propellant();
        const float m0 = g->totalMass;
        const Vec3 v0 = g->totalVelocity;
        const float g0 = planet->M * PartGravity::G / std::pow(g->Distance, 2.0f);
        frames(kSteps);
        const float drawn = q0 - propellant();
        const float m1 = g->totalMass;
        const Vec3 dv = g->totalVelocity - v0;
        const float t = kSteps * Time::fixedDeltaTime;
        const float W = RocketManagement::SimulationTime;

        if (!c.thrusts) {
            EXPECT_FLOAT_EQ(drawn, 0.0f) << "nothing drawn";
            EXPECT_EQ(engine->totalPower, 0.0f);
            EXPECT_TRUE(engine->EngineOn) << "the engine stays on";
            // Gravity alone: g × t × W (at warp the flight body integrates W times faster).
            EXPECT_NEAR(dv.y, -g0 * t * W, 0.02f * g0 * t * W + 1e-3f);
            continue;
        }
        // The engine asks power x FlowRate of each container it is joined to.
        const float rate = c.throttle * engine->FlowRate;
        EXPECT_NEAR(drawn, rate * t, 0.01f * rate * t);
        EXPECT_NEAR(engine->totalPower, c.throttle, 1e-4f);
        EXPECT_NEAR(m0 - m1, drawn * 12.0f, 0.02f * drawn * 12.0f) << "the craft is lighter by what burnt";
        // Thrust c.throttle x Thrust along the engine's up axis (craft up, away from the planet):
        // the rocket equation for that mass flow, less gravity.
        const float ve = engine->Thrust / (engine->FlowRate * 12.0f);
        const float want = ve * std::log(m0 / m1) - g0 * t;
        EXPECT_NEAR(dv.y, want, 0.02f * std::fabs(ve * std::log(m0 / m1)));
        EXPECT_NEAR(dv.x, 0.0f, 0.05f);
        EXPECT_NEAR(dv.z, 0.0f, 0.05f);
    }
}

TEST_F(RocketEngineTest, StartStopAndASolidBoosterThatCannotBeStopped) {
    buildWorld(100000.0f);
    SceneObject* craft = makeCraft({
        {"C Fuel Tank", 1, {2}, {0, 1.25f, 0}},
        {"Compact Engine", 2, {1}, {0, 0, 0}},
        {"Solid Booster Casing", 3, {4}, {3, 1.0f, 0}},
        {"Solid Booster Motor", 4, {3}, {3, -0.55f, 0}},
    });
    (void)craft;
    frames(2);
    SceneObject* liquidObj = part(craft, "Compact Engine");
    SceneObject* srbObj = part(craft, "Solid Booster Motor");
    auto* liquid = liquidObj->getComponent<RocketEngine>();
    auto* srb = srbObj->getComponent<RocketEngine>();
    LoadRocket::ThrottlePower = 0.03f;
    vab(liquidObj)->ActivationClick = vab(srbObj)->ActivationClick = true;
    frames(2);
    EXPECT_TRUE(liquid->EngineOn && vab(liquidObj)->Activated && !vab(liquidObj)->ActivationClick);
    EXPECT_NEAR(liquid->totalPower, 0.03f, 1e-6f);
    EXPECT_TRUE(liquid->flame->activeSelf());
    EXPECT_NEAR(srb->totalPower, 1.0f, 1e-6f) << "a booster ignores the throttle";
    EXPECT_FALSE(vab(srbObj)->neverActivated);

    vab(liquidObj)->ActivationClick = vab(srbObj)->ActivationClick = true;
    frames(2);
    EXPECT_FALSE(liquid->EngineOn);
    EXPECT_FALSE(vab(liquidObj)->Activated);
    EXPECT_FALSE(liquid->flame->activeSelf());
    EXPECT_EQ(liquid->totalPower, 0.0f);
    EXPECT_TRUE(srb->EngineOn) << "a lit booster burns on";
    EXPECT_NEAR(srb->totalPower, 1.0f, 1e-6f);
}

TEST_F(RocketEngineTest, BrokenTemplateValuesGiveNoThrustAndNoNaNAndAreLoggedOnce) {
    struct Case {
        const char* what;
        float thrust, flow;
        float tankMoles;
    };
    const float nan = std::nanf("");
    const Case cases[] = {
        {"zero thrust", 0, 6, 100},
        {"negative thrust", -5, 6, 100},
        {"thrust not a number", nan, 6, 100},
        {"zero flow", 200000, 0, 100},
        {"negative flow", 200000, -1, 100},
        {"flow not a number", 200000, nan, 100},
        {"tank contents not a number", 200000, 6, nan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        std::vector<std::string> lines;
        Log::setSink([&](LogLevel level, std::string_view m) {
            if (level >= LogLevel::Warning) lines.emplace_back(m);
        });
        buildWorld(100000.0f);
        SceneObject* craft = makeCraft(kStacked);
        SceneObject* engineObj = part(craft, "Compact Engine");
        auto* engine = engineObj->getComponent<RocketEngine>();
        engine->Thrust = c.thrust;
        engine->FlowRate = c.flow;
        part(craft, "C Fuel Tank")->getComponent<pipeManager>()->fluidContent.moles[0] = c.tankMoles;
        frames(2);
        LoadRocket::ThrottlePower = 0.1f;
        vab(engineObj)->ActivationClick = true;
        frames(50);
        const PartGravity* g = body(craft);
        EXPECT_TRUE(std::isfinite(g->totalVelocity.x) && std::isfinite(g->totalVelocity.y) && std::isfinite(g->totalVelocity.z));
        EXPECT_LT(g->totalVelocity.y, 0.0f) << "only gravity acts";
        EXPECT_TRUE(std::isfinite(engine->totalPower));
        int reports = 0;
        for (const auto& l : lines) reports += l.find("Compact Engine") != std::string::npos ? 1 : 0;
        EXPECT_EQ(reports, 1) << "logged once in 50 steps";
        Log::setSink(nullptr);
    }
}

TEST_F(RocketEngineTest, TheExampleRocketLiftsOffAtTheThrustToWeightItsNotesGive) {
    buildWorld(0.0f);
    SceneObject* rocket = makeExample({0, 8, 0});
    frames(250); // drops onto the ground and settles
    const PartGravity* g = body(rocket);
    ASSERT_LT(g->totalVelocity.magnitude(), 1.0f);
    const float h0 = altitude(rocket);
    const float m0 = g->totalMass;
    LoadRocket::ThrottlePower = 0.1f; // the throttle at its stop
    SceneObject* lifter = part(rocket, "Lifter Engine");
    vab(lifter)->ActivationClick = true;
    frames(1);
    const int steps = 5 * 50;
    frames(steps);
    const float t = steps * 0.02f;
    const float m1 = g->totalMass;
    // Climbing at T/W about 1.31: the rocket equation for the burn less gravity, and the height
    // that gives; the air takes a little at these speeds.
    const float thrust = 0.1f * lifter->getComponent<RocketEngine>()->Thrust;
    EXPECT_NEAR(thrust / (m0 * kG), 1.31f, 0.01f);
    const float ve = thrust / (0.1f * lifter->getComponent<RocketEngine>()->FlowRate * 12.0f);
    const float dv = ve * std::log(m0 / m1) - kG * t;
    EXPECT_NEAR(g->totalVelocity.magnitude(), dv, 0.05f * dv);
    EXPECT_GT(g->totalVelocity.y, 0.95f * g->totalVelocity.magnitude()) << "straight up";
    EXPECT_NEAR(m0 - m1, 46.5f * t, 0.02f * 46.5f * t) << "46.5 kg/s of C";
    const float climbed = altitude(rocket) - h0;
    EXPECT_NEAR(climbed, 0.5f * dv * t * 0.95f, 0.1f * dv * t) << "about half the final speed times the time";
}
