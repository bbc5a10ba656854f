// Parachute, legs, command part, gimbal, the joystick merge and the tap handler.
#include "PartFlightFixture.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/RigidBody.h"
#include "flightui/ManeuverBurn.h"
#include "partbehaviours/CommandPart.h"
#include "partbehaviours/Gimbal.h"
#include "partbehaviours/HandleInput.h"
#include "partbehaviours/Parachute.h"
#include "partbehaviours/Retract.h"
#include "partbehaviours/RocketEngine.h"
#include "partbehaviours/Staging.h"
#include "engine/input/InputEvent.h"
#include "engine/ui/Text.h"

#include <cmath>

using namespace zelvar;
using namespace ZelvarG;

namespace {

// The derived class adds no members. It gives these tests their own suite name, and GimbalTurn
// builds on it to get the same world and craft helpers with a parameter.
class ControlPartsTest : public PartFlightTest {};

} // namespace

// Each case drops a pod and parachute straight down at a set speed, taps the parachute once and
// looks at it a frame later. The same tap deploys in all four cases; what follows depends on the
// speed or on a second tap. The first row, at 50 m/s with one tap, is the control for the third,
// where the second tap is the only difference.
TEST_F(ControlPartsTest, AParachuteDeploysAndIsCutOutsideItsSpeedsOrOnASecondTap) {
    struct Case {
        const char* what;
        float speed;
        bool secondTap;
        bool cut;
    };
    const Case cases[] = {
        {"deployed at 50 m/s it stays out", 50, false, false},
        {"deployed at 500 m/s it is cut at once", 500, false, true},
        {"a second tap cuts it", 50, true, true},
        {"below 1 m/s (landed) it is cut", 0.5f, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework has already run SetUp once and will run TearDown once after the body, so
        // tearing down first and setting up again keeps the calls paired. Without it the crafts
        // and settings of one case would still be there in the next.
        TearDown();
        SetUp();
        buildWorld(30000.0f);
        planet->GravityInfluenceDistance = 1; // nothing pulls: the speed stays what the case says
        SceneObject* craft = makeCraft({{"Command Pod", 1, {2}, {0, 0, 0}}, {"Parachute", 2, {1}, {0, 0.7f, 0}}}, {},
                                       {0, -c.speed, 0});
        frames(2);
        SceneObject* p = part(craft, "Parachute");
        auto* chute = p->getComponent<Parachute>();
        // The packed drag is read before the tap, because the cut cases later compare against
        // exactly this value.
        const float before = vab(p)->DragCoefficient;
        EXPECT_EQ(chute->beforeDeploymentDragCoefficient, before);
        vab(p)->ActivationClick = true;
        frames(1);
        EXPECT_TRUE(chute->ParachuteDeployed);
        EXPECT_TRUE(vab(p)->Activated);
        // The click is a one-shot request: the part takes it and clears it within the frame. That
        // is why setting it to true again below counts as a new tap.
        EXPECT_FALSE(vab(p)->ActivationClick);
        EXPECT_FALSE(chute->phatch->activeSelf()) << "the hatch is gone";
        if (c.secondTap) {
            vab(p)->ActivationClick = true;
            frames(1);
        }
        // The cut by speed needs no tap, so one more frame is run in every case before the canopy
        // is looked at.
        frames(1);
        EXPECT_EQ(chute->canopyOut(), !c.cut);
        if (c.cut) {
            EXPECT_EQ(vab(p)->DragCoefficient, before) << "back to its packed drag";
            EXPECT_EQ(p->find("Canopy"), nullptr) << "the canopy is destroyed";
            // One more tap after the cut checks that the cut is final and that the click does not
            // start a second deployment.
            vab(p)->ActivationClick = true;
            frames(1);
            EXPECT_FALSE(chute->canopyOut()) << "a cut parachute stays cut";
        } else {
            EXPECT_EQ(vab(p)->DragCoefficient, chute->afterDeploymentDragCoefficient);
            // The canopy faces away from the motion: its forward axis along -v (up).
            EXPECT_GT(Vec3::dot(chute->ParachuteCloth->forward(), Vec3::up()), 0.99f);
        }
    }
}

// One tap opens the legs and the next one closes them, and both times the click is cleared and
// Activated follows opened. The last part sets the angles by hand to check which way round the
// swing goes when the target lies across the 0/360 seam.
TEST_F(ControlPartsTest, LegsSwingOutAndBackTheShortWayRound) {
    buildWorld(30000.0f);
    SceneObject* craft = makeCraft({{"Probe Core", 1, {2}, {0, 0, 0}}, {"Landing Leg", 2, {1}, {0.6f, 0, 0}}});
    frames(2);
    SceneObject* legPart = part(craft, "Landing Leg");
    auto* legs = legPart->getComponent<Retract>();
    ASSERT_NE(legs, nullptr);
    EXPECT_FALSE(legs->opened);
    vab(legPart)->ActivationClick = true;
    frames(1);
    EXPECT_TRUE(legs->opened && vab(legPart)->Activated && !vab(legPart)->ActivationClick);
    frames(5 * 50);
    EXPECT_NEAR(legs->currentAngle1, legs->extendAngle1, 0.05f);
    // The node's angle is compared through deltaAngle, so a reading that differs from extendAngle1
    // by a full turn still counts as equal. A plain subtraction would be off by 360.
    EXPECT_NEAR(MathUtil::deltaAngle(legs->RetractObject1->localEulerAngles().x, legs->extendAngle1), 0.0f, 0.1f);
    EXPECT_NEAR(legs->RetractObject2->localEulerAngles().y, 180.0f, 0.1f);
    vab(legPart)->ActivationClick = true;
    frames(5 * 50);
    EXPECT_FALSE(legs->opened || vab(legPart)->Activated);
    EXPECT_NEAR(legs->currentAngle1, legs->normalAngle1, 0.05f);

    // From 10 degrees to a target of 350 through 0, never through 180.
    legs->currentAngle1 = 10;
    legs->refAngle1 = 0;
    legs->targetAngle1 = 350;
    float lowest = 10;
    // From 10 to 350 the short difference is -20 degrees, so currentAngle1 runs from 10 through 0
    // to -10 and is not wrapped back into 0 to 360. The lower bound of -10.5 leaves half a degree
    // for overshoot; a swing the long way would climb past 10.5 and stop the test at once.
    for (int f = 0; f < 300; ++f) {
        frames(1);
        lowest = std::min(lowest, legs->currentAngle1);
        ASSERT_GT(legs->currentAngle1, -10.5f) << "no overshoot past the target";
        ASSERT_LT(legs->currentAngle1, 10.5f) << "the short way";
    }
    // The angle ends near -10, which is the same direction as 350, so only the wrapped difference
    // can be compared with the target.
    EXPECT_NEAR(MathUtil::deltaAngle(legs->currentAngle1, 350), 0.0f, 0.1f);
}

TEST_F(ControlPartsTest, HandleInputAveragesKeysAndKnob) {
    struct Case {
        Vec2 keys, knob, want;
    };
    // An input at rest is left out of the average. The first row has only the knob at 64/128 and
    // wants 0.5, where halving would give 0.25; the third has only the keys and wants the full -1.
    // With both in use, as in the second row, the result is (1 + 0.5) / 2 = 0.75.
    const Case cases[] = {
        {{0, 0}, {64, 0}, {0.5f, 0}},
        {{1, 0}, {64, 0}, {0.75f, 0}},
        {{0, -1}, {0, 0}, {0, -1}},
        {{0, 0}, {-128, 128}, {-1, 1}},
        {{0, 0}, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        // The knob's offset is divided by 128, so an offset of 128 is full deflection and 64 is
        // half.
        const Vec2 got = HandleInput::merge(c.keys, c.knob / 128.0f);
        EXPECT_NEAR(got.x, c.want.x, 1e-6f);
        EXPECT_NEAR(got.y, c.want.y, 1e-6f);
    }
    // And through the component, with the knob node and the keyboard axes.
    SceneObject* o = scene->createObject("TorqueController");
    SceneObject* knob = scene->createObject("Knob", o);
    auto* h = o->addComponent<HandleInput>();
    h->HandleTransform = knob;
    knob->setLocalPosition({64, 0, 0});
    // With the key axis at 1 and the knob at 64, one frame must give the same 0.75 as the second
    // row of the table.
    Input::setVirtualAxis("Horizontal", 1);
    frames(1);
    EXPECT_NEAR(h->Torque.x, 0.75f, 1e-6f);
    // The axis was set on Input and not on an object of this scene, so it is put back by hand
    // instead of being left to go with the scene.
    Input::setVirtualAxis("Horizontal", 0);
}

// The gimbal is checked twice under the same full stick, first with the engine off and then with
// it running, so the engine is the only thing that changes between the two.
TEST_F(ControlPartsTest, TheLifterGimbalSwivelsWithTheStickWhileTheEngineRuns) {
    buildWorld(100000.0f);
    SceneObject* torque = scene->createObject("TorqueController");
    auto* stick = torque->addComponent<HandleInput>();
    SceneObject* knob = scene->createObject("Knob", torque);
    stick->HandleTransform = knob;
    SceneObject* craft = makeCraft({{"C Fuel Tank", 1, {2}, {0, 1.6f, 0}}, {"Lifter Engine", 2, {1}, {0, 0, 0}}});
    frames(2);
    SceneObject* enginePart = part(craft, "Lifter Engine");
    auto* gimbal = enginePart->getComponent<Gimbal>();
    auto* engine = enginePart->getComponent<RocketEngine>();
    ASSERT_TRUE(gimbal && engine);
    // An offset of 128 is full deflection along x. It is set before the engine starts, so the zero
    // angle checked below shows the lock at work and not merely a stick at rest.
    knob->setLocalPosition({128, 0, 0});
    frames(2);
    EXPECT_FALSE(gimbal->opened) << "locked while the engine is off";
    EXPECT_NEAR(MathUtil::deltaAngle(engine->Gimbal->localEulerAngles().x, 0), 0.0f, 1e-3f);

    // The tap is what switches the engine on; the gimbal then opens by itself, with no tap or call
    // of its own.
    LoadRocket::ThrottlePower = 0.1f;
    vab(enginePart)->ActivationClick = true;
    frames(2);
    EXPECT_TRUE(engine->EngineOn);
    EXPECT_TRUE(gimbal->opened);
    // With 0 as the first argument deltaAngle gives the signed swivel, so a node angle of 350
    // reads as -10. The sign matters here: the engine node turns by +kRange and StaticParts by the
    // same amount the other way.
    EXPECT_NEAR(MathUtil::deltaAngle(0, engine->Gimbal->localEulerAngles().x), Gimbal::kRange, 1e-3f);
    EXPECT_NEAR(MathUtil::deltaAngle(0, gimbal->StaticParts->localEulerAngles().x), -Gimbal::kRange, 1e-3f);
    // The thrust follows the swivelled node: it turns the craft.
    frames(25);
    EXPECT_GT(craft->getComponent<RigidBody>()->angularVelocity().magnitude(), 0.01f);
}

// The command part turns the craft about its own -z for the stick's x and about +x for its y; the
// gimbal of an engine placed as it comes from the palette must turn it the same way, or the stick
// steers one way on the engines and another off them.
struct GimbalTurnCase {
    // x and y deflection, each from -1 to 1, written straight to the controller's JoystickGyro.
    Vec2 stick;
    Vec3 turn; // the sense the command part gives, in the craft's frame
};
class GimbalTurn : public ControlPartsTest, public ::testing::WithParamInterface<GimbalTurnCase> {};

// Runs the engine at a tenth of full throttle with the stick held over for 25 frames, then
// compares the axis the craft turns about with the one expected. Only the direction is judged, not
// the rate, so the test does not depend on the engine's thrust or the craft's mass.
TEST_P(GimbalTurn, TheLifterGimbalTurnsTheCraftTheWayTheCommandPartDoes) {
    const GimbalTurnCase& c = GetParam();
    buildWorld(100000.0f);
    SceneObject* craft = makeCraft({{"C Fuel Tank", 1, {2}, {0, 1.6f, 0}}, {"Lifter Engine", 2, {1}, {0, 0, 0}}});
    frames(2);
    LoadRocket::ThrottlePower = 0.1f;
    vab(part(craft, "Lifter Engine"))->ActivationClick = true;
    controller->JoystickGyro = c.stick;
    frames(25);
    // The angular velocity is brought from world axes into the craft's own, because the expected
    // turn is given in that frame and the craft has already begun to tilt.
    const Vec3 w = craft->inverseTransformDirection(craft->getComponent<RigidBody>()->angularVelocity());
    // This comes first and ends the test on failure: the direction of a spin close to zero would
    // be noise, and normalizing it would mean nothing.
    ASSERT_GT(w.magnitude(), 0.01f);
    // A dot product above 0.95 allows about 18 degrees between the two axes.
    EXPECT_GT(Vec3::dot(w.normalized(), c.turn), 0.95f) << "turns about " << w.x << ", " << w.y << ", " << w.z;
}
// Both axes are tried in both directions, so a swapped axis fails as surely as a flipped sign.
INSTANTIATE_TEST_SUITE_P(Stick, GimbalTurn,
                         ::testing::Values(GimbalTurnCase{{1, 0}, {0, 0, -1}}, GimbalTurnCase{{-1, 0}, {0, 0, 1}},
                                           GimbalTurnCase{{0, 1}, {1, 0, 0}}, GimbalTurnCase{{0, -1}, {-1, 0, 0}}));

// Compares the spin after a single physics step with a value worked out by hand, then checks that
// it goes on growing, and last that a craft which is not being flown ignores the stick.
TEST_F(ControlPartsTest, TheCommandPartTurnsTheCraftWithTheStick) {
    buildWorld(200000.0f);
    SceneObject* pod = makeCraft({{"Command Pod", 1, {}, {0, 0, 0}}});
    frames(2);
    auto* rb = pod->getComponent<RigidBody>();
    const float mass = body(pod)->totalMass;
    const float Torque = pod->child(0)->getComponent<CommandPart>()->Torque;
    // Full right stick: torque (0, 0, -(m x Torque x 1)) in the craft's frame, m = mass x Torque.
    controller->JoystickGyro = {1, 0};
    frames(2); // the torque of a frame acts in the next physics step
    const Vec3 w = pod->inverseTransformDirection(rb->angularVelocity());
    // Torque enters twice, once through m and once as the factor on the stick. With a mass of 2
    // and a Torque of 3, for example, tz would be -(2 x 3) x 3 = -18.
    const float tz = -(mass * Torque) * Torque;
    // One step adds torque x dt / inertia to the spin, and the angular drag then takes off its
    // share, the factor 1 - drag x dt. A second step of torque would roughly double the result and
    // miss the 5 percent tolerance.
    const float wantZ = tz * Time::fixedDeltaTime / rb->inertiaTensor().z * (1 - rb->angularDrag() * Time::fixedDeltaTime);
    EXPECT_NEAR(w.z, wantZ, 0.05f * std::fabs(wantZ));
    EXPECT_NEAR(w.x, 0, 1e-3f);
    EXPECT_NEAR(w.y, 0, 1e-3f);
    frames(3);
    const Vec3 w3 = pod->inverseTransformDirection(rb->angularVelocity());
    // Both values are negative, so being less than 2 * wantZ means turning more than twice as fast
    // as after the first step.
    EXPECT_LT(w3.z, 2 * wantZ) << "the stick keeps turning the craft about its z axis";
    // A negative turn about z carries the up axis from +y towards +x; 0.05 is a tilt of about 3
    // degrees.
    EXPECT_GT(pod->up().x, 0.05f) << "its nose to the right (+x)";

    // Another craft's command part leaves that craft alone.
    controller->JoystickGyro = {};
    // The stick is centred before the second pod is made, so the pod starts without any input. It
    // stands 30 units to the side and is not the flown craft, so the full stick set next must
    // leave it still.
    SceneObject* other = makeCraft({{"Command Pod", 1, {}, {0, 0, 0}}}, {30, 0, 0}, {}, false);
    controller->JoystickGyro = {0, 1};
    frames(10);
    EXPECT_LT(other->getComponent<RigidBody>()->angularVelocity().magnitude(), 1e-4f);
}

// The target is not fixed: the planet bends the path, so the nose has to keep turning to stay on
// the velocity. Both senses are flown from the same start, and a slow craft is checked at the end.
TEST_F(ControlPartsTest, PointingHoldsTheNoseOnTheVelocityThroughACoast) {
    struct Case {
        const char* what;
        bool prograde;
    };
    for (const Case& c : {Case{"prograde", true}, Case{"retrograde", false}}) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        buildWorld(200000.0f);
        SceneObject* pod = makeCraft({{"Command Pod", 1, {}, {0, 0, 0}}}, {}, {600, 150, 80});
        frames(2);
        controller->PointingRocket = true;
        controller->PointingRocketDirection = c.prograde;
        float worst = 0;
        for (int f = 0; f < 20 * 50; ++f) {
            frames(1);
            // The wanted direction is worked out afresh each frame from the current velocity and
            // reversed for retrograde. The nose is the pod's up axis.
            const Vec3 v = body(pod)->totalVelocity.normalized() * (c.prograde ? 1.0f : -1.0f);
            // The first 251 of the 1000 frames are left out, as the pod is still swinging round
            // then. After that the largest error counts, so a brief loss of the hold fails the
            // test too.
            if (f > 5 * 50) worst = std::max(worst, Vec3::angle(pod->up(), v));
        }
        EXPECT_LT(worst, 3.0f) << "within a few degrees of the velocity after settling";
    }
    // At 5 m/s or less there is nothing to point along.
    TearDown();
    SetUp();
    buildWorld(200000.0f);
    planet->GravityInfluenceDistance = 1; // no planet pulls it, so it stays slow
    // At 4 m/s the craft is under the limit, so switching pointing on must give no torque at all,
    // and the spin stays at zero.
    SceneObject* slow = makeCraft({{"Command Pod", 1, {}, {0, 0, 0}}}, {}, {4, 0, 0});
    frames(2);
    controller->PointingRocket = true;
    frames(20);
    EXPECT_LT(slow->getComponent<RigidBody>()->angularVelocity().magnitude(), 1e-5f);
}

TEST_F(ControlPartsTest, TheManeuverHoldTurnsTheNoseOntoTheBurnAndLetsGoWithoutANode) {
    buildWorld(200000.0f);
    SceneObject* pod = makeCraft({{"Command Pod", 1, {}, {0, 0, 0}}}, {}, {600, 150, 80});
    // The burn set by hand, across the motion, so the hold cannot be the prograde one.
    auto* burn = controller->object()->addComponent<ManeuverBurn>();
    // The component is switched off so that its own update does not replace the node and direction
    // written here.
    burn->setEnabled(false);
    burn->hasNode = true;
    // This direction lies about 100 degrees from the starting velocity of (600, 150, 80), so a
    // hold on the velocity, forwards or backwards, would miss the 3 degree limit by far.
    burn->direction = Vec3(-1, 0, 3).normalized();
    frames(2);
    controller->PointManeuver();
    ASSERT_TRUE(controller->PointingRocket && controller->PointingManeuver);
    float worst = 0;
    for (int f = 0; f < 20 * 50; ++f) {
        frames(1);
        // Settling gets the first 401 frames here, longer than in the velocity test.
        if (f > 8 * 50) worst = std::max(worst, Vec3::angle(pod->up(), burn->direction));
    }
    EXPECT_LT(worst, 3.0f) << "within a few degrees of the burn after settling";
    auto* rb = pod->getComponent<RigidBody>();
    burn->hasNode = false;
    // Whatever spin the hold left behind is removed first, so any spin found 20 frames later can
    // only come from a new torque.
    rb->setAngularVelocity({});
    frames(20);
    EXPECT_LT(rb->angularVelocity().magnitude(), 1e-5f) << "no node, no torque";
    // The hold was still switched on after the node went, so it is cleared by hand. Only then does
    // the check below show that PointManeuver refuses to switch it on again.
    controller->PointingRocket = false;
    controller->PointManeuver();
    EXPECT_FALSE(controller->PointingRocket) << "nothing to hold without a node";
}

// Goes through the four outcomes of a tap in turn: a part that cannot be staged, one that can, a
// part of another craft, and the ground. The return value tells whether the tap did anything.
TEST_F(ControlPartsTest, ATapFiresAStageablePartOfTheFlownCraftOrFliesAnotherCraft) {
    buildWorld(30000.0f);
    SceneObject* mine = makeCraft({{"Command Pod", 1, {2}, {0, 0, 0}}, {"Parachute", 2, {1}, {0, 0.7f, 0}}});
    SceneObject* other = makeCraft({{"Command Pod", 1, {}, {0, 0, 0}}}, {40, 0, 0}, {}, false);
    RocketManagement::RocketFocused = mine;
    frames(2);
    auto* tap = scene->find("ActivatePart")->getComponent<ActivatePart>();
    SceneObject* chute = part(mine, "Parachute");
    SceneObject* myPod = part(mine, "Command Pod");

    EXPECT_FALSE(tap->Tap(myPod->child(0))) << "the pod is not stageable";
    EXPECT_FALSE(vab(myPod)->ActivationClick);
    // The tap is given a node below the part, and the click must still arrive on the part itself.
    // Control stays with the same craft.
    EXPECT_TRUE(tap->Tap(chute->child(0))) << "a collider's node finds its part";
    EXPECT_TRUE(vab(chute)->ActivationClick);
    EXPECT_EQ(RocketManagement::RocketFocused.get(), mine);

    // This is also a pod, the kind of part refused above. On another craft that does not matter,
    // because the tap changes the focus and stages nothing.
    EXPECT_TRUE(tap->Tap(other->child(0)->child(0)));
    EXPECT_EQ(RocketManagement::RocketFocused.get(), other) << "control passes to the tapped craft";
    EXPECT_FALSE(tap->Tap(scene->find("Ground")));
}

TEST_F(ControlPartsTest, TheStageCounterCountsDownWithTheSpaceKey) {
    // The label is never handed to Staging here, so the component has to find it by itself. Both
    // objects are in place before the first frame runs.
    SceneObject* label = scene->createObject("Stage");
    auto* text = label->addComponent<ui::Text>();
    auto* counter = scene->createObject("Staging")->addComponent<Staging>();
    counter->Stage = 2;
    // Presses and releases Space over two frames. A queued event counts only once beginFrame has
    // taken it in, and the component sees it in the frame run after that. The release gets its own
    // frame so that the next call is a new press and not a key still held down.
    auto press = [&] {
        InputEvent e;
        e.type = InputEvent::Type::KeyDown;
        e.key = KeyCode::Space;
        Input::queueEvent(e);
        Input::beginFrame(0.02f);
        frames(1);
        InputEvent up = e;
        up.type = InputEvent::Type::KeyUp;
        Input::queueEvent(up);
        Input::beginFrame(0.02f);
        frames(1);
    };
    frames(1);
    EXPECT_EQ(text->text, "2");
    press();
    EXPECT_EQ(counter->Stage, 1);
    EXPECT_EQ(text->text, "1");
    // StageR takes one off the count just as the key does, here from 1 to 0, and the label follows
    // in the next frame.
    counter->StageR();
    frames(1);
    EXPECT_EQ(text->text, "0");
    press();
    EXPECT_EQ(counter->Stage, -1);
    EXPECT_EQ(text->text, "0") << "below 0 the label keeps its last figure";
    // The queued keys went through Input's static state, which is cleared here so that the next
    // test starts with no key down.
    Input::resetStatics();
}

// No TorqueController is created here, unlike in the other gimbal test, so JoystickGyro is the
// only stick there is. A y of -0.5 must give half of kRange about the node's z axis, which also
// shows that the swivel is proportional and not just on or off.
TEST_F(ControlPartsTest, WithoutAnOnScreenStickTheGimbalFollowsTheFlightControllersStick) {
    buildWorld(100000.0f);
    SceneObject* craft = makeCraft({{"C Fuel Tank", 1, {2}, {0, 1.6f, 0}}, {"Lifter Engine", 2, {1}, {0, 0, 0}}});
    frames(2);
    SceneObject* enginePart = part(craft, "Lifter Engine");
    auto* engine = enginePart->getComponent<RocketEngine>();
    LoadRocket::ThrottlePower = 0.1f;
    vab(enginePart)->ActivationClick = true;
    controller->JoystickGyro = {0, -0.5f};
    frames(2);
    EXPECT_NEAR(MathUtil::deltaAngle(0, engine->Gimbal->localEulerAngles().z), -0.5f * Gimbal::kRange, 1e-3f);
}
