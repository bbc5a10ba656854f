// The air and the sea on crafts in flight: drag to terminal velocity with and without a
// parachute, landing under the crash threshold, floating, and the re-entry glow.
#include "PartFlightFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "partbehaviours/Parachute.h"

#include "engine/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>

using namespace zelvar;
using namespace ZelvarG;

namespace {

class AtmosphereTest : public PartFlightTest {};

const std::vector<PartSpec> kCapsule = {
    {"Command Pod", 1, {2}, {0, 0, 0}},
    {"Parachute", 2, {1}, {0, 0.7f, 0}},
};

/// Σ DragCoefficient × A over the parts the flow meets falling straight down (A = 4 W D): the
/// pod's heat shield, and the open canopy when there is one.
float dragArea(SceneObject* craft, bool chuteOpen) {
    // Parts other than these two add nothing, so a craft with more parts facing the flow needs
    // this sum extended before it can predict a terminal speed.
    float sum = 0;
    for (auto* p : craft->children()) {
        auto* v = p->getComponent<VABMode>();
        if (p->name == "Command Pod" || (chuteOpen && p->name == "Parachute")) sum += v->DragCoefficient * 4 * v->Width * v->Depth;
    }
    return sum;
}

} // namespace

TEST_F(AtmosphereTest, AFallingCapsuleSettlesAtTheTerminalVelocityOfTheDragFormula) {
    struct Case {
        const char* what;
        bool chute;
        float startSpeed; // downward [m/s]
    };
    // Each configuration starts once below and once above its terminal speed, so the result must
    // be an equilibrium reached from both sides and not a leftover of the start.
    const Case cases[] = {
        {"no parachute, from below", false, 120},
        {"no parachute, from above", false, 240},
        {"parachute open, from above", true, 90},
        {"parachute open, from below", true, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rebuilds the fixture for each case. gtest has already called SetUp once and will call
        // TearDown after the body, so this order keeps the calls paired.
        TearDown();
        SetUp();
        buildWorld(20000.0f);
        // Air of one density all the way down, so the terminal speed holds still while we watch.
        planet->AtmosphereHeight = 1.0e8f;
        SceneObject* craft = makeCraft(kCapsule, {}, {0, -c.startSpeed, 0});
        frames(2);
        if (c.chute) {
            vab(part(craft, "Parachute"))->ActivationClick = true;
            frames(1);
            ASSERT_TRUE(part(craft, "Parachute")->getComponent<Parachute>()->canopyOut());
        }
        // These 2000 frames give the speed time to settle before it is measured.
        frames(40 * 50);
        const PartGravity* g = body(craft);
        // Density falls with the square of AT. With the atmosphere 1e8 m high, AT at 20 km is
        // 0.9998, so the density hardly changes during the fall.
        const float rho = g->AT * g->AT * planet->groundLevelAirDensity;
        const float gHere = planet->M * PartGravity::G / (g->Distance * g->Distance);
        // Setting drag, ½ρv² times the drag area, equal to the weight m g and solving for v gives
        // this speed. Mass, gravity and density are read from the craft's final state, so the
        // prediction belongs to the same moment as the measured speed.
        const float want = std::sqrt(2 * g->totalMass * gHere / (dragArea(craft, c.chute) * rho));
        EXPECT_NEAR(-g->totalVelocity.y, want, 0.02f * want);
        EXPECT_NEAR(g->Drag.magnitude(), g->totalMass * gHere, 0.03f * g->totalMass * gHere) << "drag holds the weight";
        EXPECT_LT(std::fabs(g->totalVelocity.x) + std::fabs(g->totalVelocity.z), 0.5f);
    }
}

TEST_F(AtmosphereTest, ACapsuleLandsUnderItsParachuteAndCrashesWithoutIt) {
    for (bool chute : {true, false}) {
        SCOPED_TRACE(chute ? "parachute" : "no parachute");
        TearDown();
        SetUp();
        buildWorld(400.0f);
        SceneObject* craft = makeCraft(kCapsule, {}, {0, chute ? -40.0f : -150.0f, 0});
        // A crash destroys the craft, and the raw pointer would then dangle. The reference turns
        // false instead, so it is tested after each frame before the craft is read.
        Ref<SceneObject> alive = craft->ref();
        frames(2);
        if (chute) vab(part(craft, "Parachute"))->ActivationClick = true;
        float fastest = 0, worstChange = 0;
        for (int f = 0; f < 60 * 50 && alive; ++f) {
            frames(1);
            if (!alive) break;
            fastest = std::max(fastest, body(craft)->totalVelocity.magnitude());
            // Keeps the hardest jolt of the whole descent, touchdown included, because the value
            // at rest would say nothing about the impact.
            worstChange = std::max(worstChange, std::fabs(body(craft)->Acceleration));
        }
        if (chute) {
            ASSERT_TRUE(alive) << "landed";
            EXPECT_LT(worstChange, 40.0f) << "under the crash threshold";
            EXPECT_LT(altitude(craft), 3.0f) << "on the ground";
            EXPECT_LT(body(craft)->totalVelocity.magnitude(), 1.0f) << "at rest";
            // The canopy has to be gone again by the time the craft rests, so this holds only
            // after the loop has let it settle.
            EXPECT_FALSE(part(craft, "Parachute")->getComponent<Parachute>()->canopyOut()) << "cut once at rest";
        } else {
            EXPECT_FALSE(alive) << "crashed";
            EXPECT_GT(fastest, 100.0f);
        }
    }
}

TEST_F(AtmosphereTest, ACapsuleFloatsInTheOcean) {
    // Altitude counts from the sea bed, so the surface is at 50 m and depth under water is 50
    // minus the altitude.
    buildWorld(50.0f, 50.0f); // the sea surface where the craft starts, 50 m over the sea bed
    SceneObject* pod = makeCraft({{"Command Pod", 1, {}, {0, 0, 0}}});
    float deepest = 0;
    for (int f = 0; f < 30 * 50; ++f) {
        frames(1);
        // Records the deepest plunge over the whole run, since the resting depth alone would hide
        // a dive to the bottom.
        deepest = std::max(deepest, 50.0f - altitude(pod));
    }
    const PartGravity* g = body(pod);
    EXPECT_GT(g->OT, 0.0f);
    EXPECT_LT(deepest, 10.0f) << "never near the sea bed, 50 m down";
    const float depth = 50.0f - altitude(pod);
    EXPECT_GT(depth, 0.3f) << "it sits in the water";
    EXPECT_LT(depth, 1.3f) << "and floats";
    EXPECT_LT(g->totalVelocity.magnitude(), 1.0f);
}

TEST_F(AtmosphereTest, ReentryGlowStartsAtAHundredMetresASecondAtTheSurface) {
    struct Case {
        float speed, altitude, glow;
    };
    // _Intensity = clamp(|v| × AT / 100 − 1, 0, 1) with AT = 1 − altitude / 70 km.
    const Case cases[] = {
        {90, 100, 0}, {150, 100, 0.498f}, {300, 100, 1}, {1500, 63000, 0.5f}, {900, 63000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.speed) + " m/s at " + std::to_string(c.altitude) + " m");
        TearDown();
        SetUp();
        buildWorld(c.altitude);
        SceneObject* pod = makeCraft({{"Command Pod", 1, {}, {0, 0, 0}}}, {}, {c.speed, 0, 0});
        frames(2);
        const PartGravity* g = body(pod);
        ASSERT_TRUE(g->ReentryMaterial);
        const float at = g->AT;
        // Computed from the craft's state after two frames, which has drifted a little from the
        // start. The material is held tightly to this value, and this value loosely to the table.
        const float want = std::clamp(g->totalVelocity.magnitude() * at / 100.0f - 1.0f, 0.0f, 1.0f);
        EXPECT_NEAR(g->ReentryMaterial->getFloat("_Intensity"), want, 5e-3f);
        EXPECT_NEAR(want, c.glow, 0.02f);
        if (want > 0) {
            const Vec4 d = g->ReentryMaterial->getVector("_ReentryDirection");
            // The craft flies along +x, so a direction against the flight has x close to −1.
            EXPECT_LT(d.x, -0.9f) << "the drag direction, against the flight";
        }
        // Every part's collision child shows the craft's own copy.
        auto* r = pod->child(0)->child(0)->getComponent<MeshRenderer>();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->material(), g->ReentryMaterial);
        // The craft must own a copy of the loader's material; writing the glow into the shared one
        // would show on other craft too.
        EXPECT_NE(g->ReentryMaterial, loader->ReentryMaterial);
    }
}

TEST_F(AtmosphereTest, ASonicBoomOnceWhenSpeedingUpThroughTheSoundBarrierAndASplashOnAFastLanding) {
    struct Case {
        const char* what;
        // Speed is positive downward, so −380 sends the pod up. At 60 km it slows through 343 m/s
        // while climbing, which must stay silent; the 320 m/s fall gains speed through it.
        float altitude, speedDown, oceanDepth;
        int booms, splashes;
    };
    const Case cases[] = {
        {"speeding up through 343 m/s in thin air: one boom", 60000, 320, 0, 1, 0},
        {"slowing down through it on the way up: none", 60000, -380, 0, 0, 0},
        {"into the sea at 40 m/s: splashes", 60, 40, 50, 0, 1},
        {"into the sea at 10 m/s: none", 51.5f, 10, 50, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        buildWorld(c.altitude, c.oceanDepth);
        SceneObject* effects = scene->createObject("Zelvar_Effects");
        scene->createObject("Explosions", effects);
        SceneObject* splashes = scene->createObject("Splashes", effects);
        // The effect templates live in the prefab library's scene and not in the test scene, so
        // each case makes its own pair and destroys them at the end.
        SceneObject* splashFx = PrefabLibrary::scene().createObject("SplashFx");
        SceneObject* boomFx = PrefabLibrary::scene().createObject("BoomFx");
        controller->Splash = splashFx;
        controller->SonicBoom = boomFx;
        SceneObject* pod = makeCraft({{"Command Pod", 1, {}, {0, 0, 0}}}, {}, {0, -c.speedDown, 0});
        frames(6 * 50);
        int booms = 0;
        // The boom is attached to the pod's part and keeps the template's name, so counting
        // children by that name tells how often it was played.
        for (auto* ch : pod->child(0)->children()) booms += ch->name == "BoomFx" ? 1 : 0;
        EXPECT_EQ(booms, c.booms);
        // A fast entry may splash more than once, so the table gives a lower bound; for the other
        // cases the count must be exactly zero.
        if (c.splashes)
            EXPECT_GE(int(splashes->childCount()), c.splashes);
        else
            EXPECT_EQ(splashes->childCount(), 0u);
        PrefabLibrary::scene().destroy(splashFx);
        PrefabLibrary::scene().destroy(boomFx);
    }
}
