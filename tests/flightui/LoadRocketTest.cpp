// The flight controller: staging, throttle, views, attitude, shake, telemetry and fuel gauge on
// the flight screen the Launch scene builds.
#include "FlightUiFixture.h"

#include "engine/LogCapture.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/input/InputEvents.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "flightui/RocketSoundEffectManager.h"
#include "partbehaviours/RocketEngine.h"
#include "partbehaviours/RocketGiro.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zelvar;
using ZelvarG::LoadRocket;
using ZelvarG::VABMode;
using T = InputEvent::Type;

namespace {

using input_test::key;

// Each test works on the flight controller that the base fixture exposes as lr: it builds a craft
// or sets controls, calls a method or queues input, runs frames where the result comes from the
// per-frame update, then reads the screen objects and fields back. LoadRocket::ThrottlePower and
// LoadRocket::ViewMode are static, so they belong to the class and not to one controller. The
// helpers below turn the stage list, its count label and its picture into values that can be
// compared.
class LoadRocketTest : public FlightUiTest {
protected:
    // Writes each staged part as name@height in tenths of a metre, so a Booster at y = 2.2 reads
    // "Booster@22". Rounding keeps float error out of the text, and an entry whose part no longer
    // exists reads "gone" instead of being dereferenced.
    std::vector<std::string> stageNames() const {
        std::vector<std::string> out;
        for (const auto& p : lr->stageParts) out.push_back(p ? p->name + "@" + std::to_string(int(std::lround(p->localPosition().y * 10))) : "gone");
        return out;
    }
    std::string stageCount() const { return textOf(lr->StageUI->child(2))->text; }
    const std::shared_ptr<Texture>& stagePicture() const { return lr->StageUI->child(1)->getComponent<ui::Image>()->texture; }
};

// The stage starts from the lowest part that is stageable and unfired, then takes in parts of the
// same name close to that height. With the lowest booster at 2.0, the one at 2.2 joins and the one
// at 2.35 does not; the Solid at 2.1 is near enough but of another type.
TEST_F(LoadRocketTest, TheNextStageIsTheLowestUnfiredStageablePartAndItsTwinsAtThatHeight) {
    struct Case {
        const char* what;
        std::vector<PartSpec> parts;
        std::vector<int> fired; // indices whose neverActivated is cleared first
        std::vector<std::string> stage;
        int picture; // catalogue index shown
    } cases[] = {
        {"the lowest engine first",
         {{"Separator", 3, true}, {"Engine", 0, true}, {"Engine", 6, true}, {"Tank", -1, false}},
         {},
         {"Engine@0"},
         0},
        {"two boosters of one type at one height; a third of another type is not in it",
         {{"Engine", 4, true}, {"Booster", 2.0f, true}, {"Solid", 2.1f, true}, {"Booster", 2.2f, true}, {"Booster", 2.35f, true}},
         {},
         {"Booster@20", "Booster@22"},
         1},
        {"fired parts are passed over, but a fired twin at the height is in the stage again",
         {{"Engine", 0, true}, {"Engine", 0.1f, true}, {"Separator", 3, true}},
         {0},
         {"Engine@0", "Engine@1"},
         0},
        {"parts at 1000 m or higher in the craft never stage",
         {{"Separator", 1000, true}, {"Engine", 1200, true}},
         {},
         {},
         0},
        {"nothing stageable", {{"Tank", 0, false}}, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject* craft = makeCraft(c.parts);
        // Clearing the flag marks a part as already fired. In the third case this leaves the
        // engine at 0.1 as the lowest candidate, yet its fired twin at 0 is listed again because
        // the twin search goes by type and height.
        for (int i : c.fired) craft->child(size_t(i))->getComponent<VABMode>()->neverActivated = false;
        lr->FindNextStage();
        EXPECT_EQ(stageNames(), c.stage);
        // The stage button is shown exactly when the stage list has something in it, so its label
        // and picture are checked only for cases with a stage.
        EXPECT_EQ(lr->StageUI->activeSelf(), !c.stage.empty());
        if (!c.stage.empty()) {
            EXPECT_EQ(stageCount(), std::to_string(c.stage.size()) + "x");
            EXPECT_EQ(stagePicture(), catalogue->PartsSprites[size_t(c.picture)]);
        }
        // The frame after the destroy call lets the removal take effect before the next case
        // builds its craft; parts left over would compete for the lowest place.
        scene->destroy(craft);
        frames(1);
    }
}

TEST_F(LoadRocketTest, StagingFiresEachStageInTurnAndHidesTheButtonAfterTheLast) {
    SceneObject* craft = makeCraft({{"Engine", 0, true}, {"Separator", 3, true}, {"Engine", 6, true}});
    lr->FindNextStage();
    LogCapture log;
    const char* expected[] = {"Engine@0", "Separator@30", "Engine@60"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(stageNames(), std::vector<std::string>{expected[i]});
        // The part is fetched before staging because StageRocket fills stageParts with the next
        // stage, which the following round checks without another call to FindNextStage.
        SceneObject* part = lr->stageParts[0].get();
        lr->StageRocket();
        auto* v = part->getComponent<VABMode>();
        EXPECT_TRUE(v->ActivationClick);
        EXPECT_FALSE(v->neverActivated);
        v->ActivationClick = false; // the part's behaviour consumes it
    }
    EXPECT_FALSE(lr->StageUI->activeSelf());
    EXPECT_EQ(lr->stagesFired, 3);
    // The log count is cumulative: one buzz per fired stage makes three, and it must still be
    // three after the extra call below.
    EXPECT_EQ(log.count("vibrate 50 ms"), 3);
    // Nothing left: no buzz, nothing counted.
    lr->StageRocket();
    EXPECT_EQ(log.count("vibrate 50 ms"), 3);
    EXPECT_EQ(lr->stagesFired, 3);
    (void)craft;
}

// Both boosters share one height and so form one stage. Losing one of them must neither stop the
// other from firing nor keep the engine at 5 m from coming up next.
TEST_F(LoadRocketTest, AStagePartDestroyedMeanwhileIsSkippedAndSpaceStagesToo) {
    SceneObject* craft = makeCraft({{"Booster", 0, true}, {"Booster", 0, true}, {"Engine", 5, true}});
    lr->FindNextStage();
    ASSERT_EQ(lr->stageParts.size(), 2u);
    // The survivor is looked up while both boosters exist, since child indices may shift once the
    // first is removed.
    SceneObject* survivor = craft->child(1);
    scene->destroy(craft->child(0));
    frames(1);
    Input::queueEvent(key(T::KeyDown, KeyCode::Space));
    frames(1);
    Input::queueEvent(key(T::KeyUp, KeyCode::Space));
    frames(1);
    EXPECT_TRUE(survivor->getComponent<VABMode>()->ActivationClick);
    EXPECT_EQ(stageNames(), std::vector<std::string>{"Engine@50"});
}

TEST_F(LoadRocketTest, ThrottlePowerIsATenthOfTheSliderWhileTheEnginesAreOn) {
    struct Case {
        float slider;
        bool on;
        float power;
    } cases[] = {{0.5f, true, 0.05f}, {0.5f, false, 0.0f}, {1.0f, true, 0.1f}, {0.0f, true, 0.0f}, {1.0f, false, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slider);
        lr->Throttle->setValue(c.slider);
        lr->ThrottleOnOff->setIsOn(c.on);
        frames(1);
        EXPECT_FLOAT_EQ(LoadRocket::ThrottlePower, c.power);
    }
}

TEST_F(LoadRocketTest, ThrottleKeysRaiseLowerFillAndCutWithinTheSliderRange) {
    lr->ThrottleOnOff->setIsOn(true);
    lr->Throttle->setValue(0.5f);
    Input::queueEvent(key(T::KeyDown, KeyCode::LeftShift));
    frames(10);
    Input::queueEvent(key(T::KeyUp, KeyCode::LeftShift));
    frames(1);
    // Ten frames with the key held raise the slider from 0.5 to 0.6, which is 0.01 a frame; the
    // frame that handles the release adds nothing.
    EXPECT_NEAR(lr->Throttle->value(), 0.6f, 1e-4f);
    Input::queueEvent(key(T::KeyDown, KeyCode::LeftControl));
    // At the same rate 80 frames would take off 0.8, more than the 0.6 left, so this also checks
    // that the slider stops at zero.
    frames(80);
    Input::queueEvent(key(T::KeyUp, KeyCode::LeftControl));
    frames(1);
    EXPECT_FLOAT_EQ(lr->Throttle->value(), 0.0f);
    EXPECT_FLOAT_EQ(LoadRocket::ThrottlePower, 0.0f);
    Input::queueEvent(key(T::KeyDown, KeyCode::Z));
    frames(1);
    EXPECT_FLOAT_EQ(lr->Throttle->value(), 1.0f);
    EXPECT_FLOAT_EQ(LoadRocket::ThrottlePower, 0.1f);
    Input::queueEvent(key(T::KeyUp, KeyCode::Z));
    // Z is released in the same frame in which X goes down, so the full throttle key is no longer
    // held when the cut is checked.
    Input::queueEvent(key(T::KeyDown, KeyCode::X));
    frames(1);
    EXPECT_FLOAT_EQ(lr->Throttle->value(), 0.0f);
}

TEST_F(LoadRocketTest, TheMapViewSwapsTheCamerasAndShowsTheMapObjectsAndBack) {
    SceneObject* normal = lr->NormalCamera.get();
    ASSERT_TRUE(normal);
    EXPECT_TRUE(normal->activeSelf());
    EXPECT_FALSE(mapPlanets->activeSelf());
    lr->ChangeViewMode();
    EXPECT_EQ(LoadRocket::ViewMode, LoadRocket::ViewModes::Map);
    EXPECT_FALSE(normal->activeSelf());
    EXPECT_TRUE(mapPlanets->activeSelf());
    EXPECT_TRUE(lr->Zelvar_OrbitalUIElements->activeSelf());
    // M goes back.
    Input::queueEvent(key(T::KeyDown, KeyCode::M));
    frames(1);
    EXPECT_EQ(LoadRocket::ViewMode, LoadRocket::ViewModes::Rocket);
    EXPECT_TRUE(normal->activeSelf());
    EXPECT_FALSE(mapPlanets->activeSelf());
    EXPECT_FALSE(lr->Zelvar_OrbitalUIElements->activeSelf());
}

// PointRocket's argument ends up in PointingRocketDirection, while PointingRocket is set either
// way. Frames without input must leave pointing on; a stick deflection or a roll command ends it.
TEST_F(LoadRocketTest, MovingTheStickOrRollingEndsPointingAndOnlyThen) {
    makeCraft({{"Capsule", 0}});
    lr->PointRocket(false);
    frames(3);
    EXPECT_TRUE(lr->PointingRocket);
    EXPECT_FALSE(lr->PointingRocketDirection);
    Input::setVirtualAxis("Horizontal", 0.5f);
    frames(2); // the stick's merge runs after the controller in a frame
    EXPECT_FALSE(lr->PointingRocket);
    EXPECT_FLOAT_EQ(lr->JoystickGyro.x, 0.5f);
    EXPECT_TRUE(lr->RotationGuides->child(0)->activeSelf()); // |0.5| > 0.2
    EXPECT_FALSE(lr->RotationGuides->child(1)->activeSelf());
    Input::setVirtualAxis("Horizontal", 0.0f);
    lr->PointRocket(true);
    ZelvarG::RocketGiro::yaw = 1;
    frames(1);
    EXPECT_FALSE(lr->PointingRocket);
    EXPECT_FLOAT_EQ(lr->YawGyro, 1.0f);
}

// One step moves the shake 1 % of the way to a target held within 0 to 1: next = (amount * 99 +
// target) / 100. A target of 5 counts as 1 and gives 0.01 from rest; a target of -3 counts as 0
// and takes 0.5 to 0.495.
TEST_F(LoadRocketTest, ShakeApproachesEnginesAndDragAndAnExplosionKicksItToTen) {
    struct Case {
        float amount, s, next;
    } cases[] = {{0, 0.05f, 0.0005f}, {0, 5.0f, 0.01f}, {10, 0, 9.9f}, {1, 1, 1}, {0.5f, -3, 0.495f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(LoadRocket::ShakeStep(c.amount, c.s), c.next);

    SceneObject* craft = makeCraft({{"Capsule", 0}});
    flightBody(craft)->Drag = {0, 0, -50000};
    shake()->shakeAmount = 0;
    frames(1);
    EXPECT_NEAR(shake()->shakeAmount, 0.005f, 1e-6f); // drag 50 kN: half the level, 1 % of the way
    lr->SpawnExplosion({0, 0, 0}, 100, 1000);
    // The explosion sets the level at once, without a frame. The next frame then eases it towards
    // the drag's 0.5, giving (0.5 + 990) / 100 = 9.905.
    EXPECT_FLOAT_EQ(shake()->shakeAmount, 10.0f);
    frames(1);
    EXPECT_NEAR(shake()->shakeAmount, (0.5f + 10.0f * 99) / 100, 1e-4f);
    // In the map view the shake is left alone.
    ZelvarG::CameraShake* rocketViewShake = shake();
    lr->ChangeViewMode();
    const float before = rocketViewShake->shakeAmount;
    frames(1);
    EXPECT_FLOAT_EQ(rocketViewShake->shakeAmount, before);
}

// Engine powers are summed and then capped: 3 * 0.05 gives 0.15, while 12 * 0.1 = 1.2 counts as 1.
TEST_F(LoadRocketTest, EnginesAddTheirPowerToTheShakeUpToOne) {
    struct Case {
        int engines;
        float power, target;
    } cases[] = {{1, 0.1f, 0.1f}, {3, 0.05f, 0.15f}, {12, 0.1f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.engines);
        SceneObject* craft = makeCraft(std::vector<PartSpec>(size_t(c.engines), PartSpec{"Engine", 0, true}));
        for (SceneObject* part : craft->children()) {
            auto* e = part->addComponent<ZelvarG::RocketEngine>();
            e->setEnabled(false); // holds the power it is given
            e->totalPower = c.power;
        }
        // Starting from zero, one frame brings the shake to a hundredth of its target, so a target
        // of 0.15 shows up as 0.0015.
        shake()->shakeAmount = 0;
        frames(1);
        EXPECT_NEAR(shake()->shakeAmount, c.target / 100.0f, 1e-6f);
        scene->destroy(craft);
        frames(1);
    }
}

TEST_F(LoadRocketTest, AtMostElevenExplosionsExistAtOnce) {
    SceneObject* holder = scene->find("Zelvar_Effects")->child(0);
    for (int i = 0; i < 15; ++i) lr->SpawnExplosion({float(i), 0, 0}, 0, 0);
    EXPECT_EQ(holder->childCount(), 11u);
    // The fourth explosion is still at x = 3, so spawns beyond the limit are dropped. Had they
    // replaced the oldest ones, a later explosion would sit in this place.
    EXPECT_FLOAT_EQ(holder->child(3)->position().x, 3.0f);
}

TEST_F(LoadRocketTest, TheCameraTargetSitsOnTheCraftWithItsUpAwayFromThePlanet) {
    SceneObject* craft = makeCraft({{"Capsule", 0}}, 100.0f);
    craft->setPosition({3000, 100, 0});
    frames(1);
    SceneObject* target = scene->find("Target");
    const Vec3 up = (craft->position() - earth->position()).normalized();
    EXPECT_NEAR(Vec3::distance(target->position(), craft->getComponent<RigidBody>()->worldCenterOfMass()), 0.0f, 1e-3f);
    // Both vectors have unit length, so a dot product of 1 means the same direction; the tolerance
    // allows a tilt of about 0.8 degrees.
    EXPECT_NEAR(Vec3::dot(target->up(), up), 1.0f, 1e-4f);
}

// The first field has two uses: it holds the status text when there is no craft or the craft has
// landed, and the periapsis in orbit. The third field carries the apoapsis and stays hidden after
// a crash.
TEST_F(LoadRocketTest, TelemetryShowsCrashedLandedAndOrbit) {
    frames(2);
    EXPECT_EQ(textOf(stats(0))->text, "Crashed");
    EXPECT_TRUE(stats(0)->activeSelf());
    EXPECT_FALSE(stats(1)->activeSelf());
    EXPECT_FALSE(stats(2)->activeSelf());

    SceneObject* craft = makeCraft({{"Capsule", 0}}, 3.0f);
    frames(2);
    EXPECT_EQ(textOf(stats(0))->text, "Landed on Earth");
    EXPECT_TRUE(stats(1)->activeSelf());
    EXPECT_EQ(stats(1)->child(0)->getComponent<ui::Image>()->texture, lr->LandedIcon);
    EXPECT_EQ(lr->Altitude->text, "3");
    EXPECT_EQ(textOf(lr->Altitude->object()->parent()->child(1))->text, "m");

    auto* g = flightBody(craft);
    g->Altitude = 100000.0f;
    g->totalVelocity = {2340, 0, 0};
    // Orbital elements are measured from the planet's centre and the display from its surface, so
    // the radius is added here and the screen shows 120 km and 80 km.
    g->OE.Apoapsis = kRadius + 120000.0f;
    g->OE.Periapsis = kRadius + 80000.0f;
    frames(2);
    EXPECT_EQ(lr->Speed->text, "2340");
    EXPECT_EQ(lr->Altitude->text, "100");
    EXPECT_EQ(textOf(lr->Altitude->object()->parent()->child(1))->text, "Km");
    EXPECT_EQ(textOf(stats(2))->text, "120 km");
    EXPECT_EQ(textOf(stats(0))->text, "80 km");
    EXPECT_TRUE(stats(2)->activeSelf());
    EXPECT_EQ(stats(1)->child(0)->getComponent<ui::Image>()->texture, lr->OrbitIcon);
}

// A full tank is left out of both the sum and the capacity. 500 of 1000 kg in TankA reads 50%
// although TankB is full; with TankA full again and TankB at 2000 of 3000 kg, the gauge reads 67%,
// not the 75% of both together.
TEST_F(LoadRocketTest, TheFuelGaugeCountsOnlyDrainedTanksTurnsRedAndBeepsOnce) {
    SceneObject* craft = makeCraft({{"TankA", 0, false, 100, 1000, 1000}, {"TankB", 4, false, 100, 3000, 3000}});
    frames(1);
    EXPECT_FALSE(lr->FuelInd->activeSelf()); // every tank full

    auto* a = craft->child(0)->getComponent<VABMode>();
    auto* b = craft->child(1)->getComponent<VABMode>();
    ui::Image* fill = lr->FuelInd->child(0)->getComponent<ui::Image>();
    ui::Text* text = lr->FuelInd->child(1)->getComponent<ui::Text>();
    struct Step {
        float a, b; // propellant left [kg]
        const char* text;
        bool red, beeps;
    } steps[] = {{500, 3000, "50%", false, false},       {200, 3000, "20%", false, false},
                 {190, 3000, "19%", true, false},        {0.5f, 3000, "Out of fuel", true, true},
                 {0.4f, 3000, "Out of fuel", true, false}, {1000, 2000, "67%", false, false},
                 {0.2f, 3000, "Out of fuel", true, true}};
    auto* beep = crafts->getComponent<ZelvarG::RocketSoundEffectManager>()->BeepWarn.get();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.text);
        // A tank's propellant is its actual mass less its dry mass, so the step's amount is added
        // on top of Mass.
        a->actualMass = a->Mass + s.a;
        b->actualMass = b->Mass + s.b;
        frames(1);
        EXPECT_TRUE(lr->FuelInd->activeSelf());
        EXPECT_EQ(text->text, s.text);
        EXPECT_EQ(fill->color.g < 0.5f, s.red);
        // Once when it runs dry, not in the frames after.
        EXPECT_EQ(beep->isPlaying(), s.beeps);
        // Stopping the sound by hand means that isPlaying in the next step can only be true if the
        // controller started it again.
        beep->stop();
    }
    EXPECT_LT(fill->fillAmount, 0.001f);
}

// Volume falls in a straight line from 0.5 at the surface to zero 10 m above or below it: 0.5 -
// |altitude| / 20. The comparison clamps at zero itself, so it also accepts a negative result
// further out.
TEST_F(LoadRocketTest, OceanSoundIsLoudestAtTheSurface) {
    struct Case {
        float altitude, volume;
    } cases[] = {{0, 0.5f}, {5, 0.25f}, {-5, 0.25f}, {10, 0}, {30, 0}, {-30, 0}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(std::max(0.0f, ZelvarG::RocketSoundEffectManager::OceanVolume(c.altitude)), c.volume);
    SceneObject* craft = makeCraft({{"Capsule", 0}}, 2.5f);
    frames(1);
    // At 2.5 m the same line gives 0.5 - 0.125 = 0.375, this time read from the audio source after
    // a frame of the running scene.
    EXPECT_FLOAT_EQ(crafts->getComponent<ZelvarG::RocketSoundEffectManager>()->OceanSound->volume, 0.375f);
    (void)craft;
}

} // namespace
