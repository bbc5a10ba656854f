// The flight cameras and the camera shake, driven through the real input queue.
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/input/InputEvents.h"
#include "engine/platform/Screen.h"
#include "flightui/CameraShake.h"
#include "flightui/ZelvarFreeCamera.h"
#include "flightui/ZelvarPlayerCamera.h"
#include "shell/ShellFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zelvar;
using ZelvarG::CallScene;
using ZelvarG::UITouched;
using T = InputEvent::Type;

namespace {

using input_test::finger;
using input_test::key;

// A small rig rather than the game's own flight scene: a pivot, an arm under it and the camera
// component on the arm. Events go through Input's queue and are handled by the next frame, so a
// test reads its results only after frame() returns. Angles are read from rotInput or the arm,
// while pans and key moves show on the pivot.
class FlightCamerasTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The pixel numbers in the drags below count on the default screen size, so a size left by
        // another test must not stay.
        Screen::resetStatics();
        pivot = scene->createObject("Pivot");
        arm = scene->createObject("Arm", pivot);
        cam = arm->addComponent<ZelvarG::ZelvarPlayerCamera>();
        cam->rotSpeed = 180.0f;
        cam->viewRange = 60.0f;
        cam->rotSmoothing = 1000.0f; // follow at once: the tests read where the input points
        frames(1);
    }
    // All the events of one call reach the same frame, which is how two fingers are moved
    // together. With no events it just lets one frame pass.
    void frame(std::initializer_list<InputEvent> events = {}) {
        for (const auto& e : events) Input::queueEvent(e);
        frames(1);
    }
    // Takes steps + 2 frames. Each position is worked out from the start point, so no rounding
    // adds up: from {0, 360} by {128, 0} in 10 steps the finger passes 128, 256 and so on, and
    // lifts at 1280.
    void drag(int id, Vec2 from, Vec2 step, int steps) {
        frame({finger(T::TouchDown, id, from)});
        for (int i = 1; i <= steps; ++i) frame({finger(T::TouchMove, id, from + step * float(i))});
        frame({finger(T::TouchUp, id, from + step * float(steps))});
    }
    SceneObject* pivot = nullptr;
    SceneObject* arm = nullptr;
    ZelvarG::ZelvarPlayerCamera* cam = nullptr;
};

TEST_F(FlightCamerasTest, ADragAcrossTheScreenTurnsByRotSpeedAndPitchStaysInRange) {
    const float yaw0 = cam->rotInput.y;
    drag(0, {0, 360}, {128, 0}, 10); // the full 1280 px width
    EXPECT_NEAR(cam->rotInput.y - yaw0, 180.0f, 1e-3f);
    drag(0, {640, 0}, {0, 72}, 10); // the full height, upward: pitch down past the limit
    EXPECT_FLOAT_EQ(cam->rotInput.x, -60.0f);
    // Runs from y 720 down to -720, two screen heights, because the pitch starts at the -60 limit
    // and has 120 degrees to cover before it meets the other one.
    drag(0, {640, 720}, {0, -72}, 20);
    EXPECT_FLOAT_EQ(cam->rotInput.x, 60.0f);
    // Euler angles may come back as 0 to 360, where -60 reads as 300; the fold below brings them
    // to the signed range.
    float pitch = arm->localEulerAngles().x;
    EXPECT_NEAR(pitch > 180 ? pitch - 360 : pitch, 60.0f, 0.1f);
    EXPECT_NEAR(arm->localEulerAngles().z, 0.0f, 1e-3f); // no roll
}

TEST_F(FlightCamerasTest, TouchesOnAControlOrWhilePausedDoNotTurnButKeysStillMove) {
    // Round 0 blocks the drag by a touch on a control, round 1 by the pause.
    for (int blocked = 0; blocked < 2; ++blocked) {
        SCOPED_TRACE(blocked);
        const Vec2 before = cam->rotInput;
        frame({finger(T::TouchDown, 0, {100, 100})});
        if (blocked == 0) UITouched::UITD = true;
        else CallScene::GamePaused = true;
        for (int i = 1; i <= 5; ++i) {
            // UIT is raised again before each move, while UITD is set once, after the press.
            if (blocked == 0) UITouched::UIT = true;
            frame({finger(T::TouchMove, 0, {100.0f + 50.0f * float(i), 100})});
        }
        frame({finger(T::TouchUp, 0, {350, 100})});
        // Compared exactly: 250 px of blocked dragging must not leave even a small turn behind.
        EXPECT_EQ(cam->rotInput, before);
        // Both blocks are lifted here, so that the second round tests the pause alone.
        UITouched::resetStatics();
        CallScene::GamePaused = false;
    }
    CallScene::GamePaused = true;
    const Vec3 p0 = pivot->position();
    // No KeyUp follows, so D stays held through the ten frames below.
    frame({key(T::KeyDown, KeyCode::D)});
    frames(10);
    // Measured along the arm's own right, so the check holds whichever way the camera is facing.
    EXPECT_GT(Vec3::dot(pivot->position() - p0, arm->right()), 0.0f); // the keyboard works while paused
}

TEST_F(FlightCamerasTest, TwoFingersApartZoomInTogetherZoomOutSameWayPan) {
    // The dolly: the camera set back along -z, zoomed by a factor.
    SceneObject* back = scene->createObject("Camera", arm);
    back->setLocalPosition({0, 0, -100});
    cam->dolly = back;
    cam->dollyMin = 10;
    cam->dollyMax = 1000;
    cam->wheelZoom = 1.5f;
    // The fingers start 280 px apart and stay down for the rest of the test; each loop picks them
    // up where the last one left them.
    frame({finger(T::TouchDown, 0, {500, 360}), finger(T::TouchDown, 1, {780, 360})});
    // The gap grows by 40 px a frame, from 280 to 480.
    for (int i = 1; i <= 5; ++i) frame({finger(T::TouchMove, 0, {500.0f - 20 * i, 360}), finger(T::TouchMove, 1, {780.0f + 20 * i, 360})});
    // The camera sits at negative z, so the sign is turned to get a distance.
    const float zoomedIn = -back->localPosition().z;
    EXPECT_LT(zoomedIn, 100.0f);
    // The gap shrinks from 480 to 80 px, well below where it began.
    for (int i = 1; i <= 10; ++i) frame({finger(T::TouchMove, 0, {400.0f + 20 * i, 360}), finger(T::TouchMove, 1, {880.0f - 20 * i, 360})});
    EXPECT_GT(-back->localPosition().z, zoomedIn);
    const Vec3 p0 = pivot->position();
    // Both fingers move 30 px a frame to the right and the gap stays at 80, so there is nothing to
    // zoom by.
    for (int i = 1; i <= 5; ++i) frame({finger(T::TouchMove, 0, {600.0f + 30 * i, 360}), finger(T::TouchMove, 1, {680.0f + 30 * i, 360})});
    EXPECT_LT(Vec3::dot(pivot->position() - p0, arm->right()), 0.0f); // panned against the fingers
    // The wheel zooms within the dolly's range however far it is turned.
    for (int i = 0; i < 200; ++i) {
        InputEvent w;
        w.type = T::Wheel;
        w.scroll = {0, 5};
        frame({w});
    }
    // Scrolling with positive y zooms in, and the distance ends on dollyMin itself.
    EXPECT_FLOAT_EQ(-back->localPosition().z, 10.0f);
}

TEST_F(FlightCamerasTest, TheFreeCameraStaysInItsBoxAndATapDoesNotMoveIt) {
    SceneObject* root = scene->createObject("Root");
    SceneObject* freeObj = scene->createObject("Free", root);
    freeObj->setLocalPosition({0, 5, 0});
    auto* fc = freeObj->addComponent<ZelvarG::ZelvarFreeCamera>();
    fc->maxDistance = 25.0f;
    frames(1);
    // A click without drag: the pointer stays where it went down, so nothing moves.
    InputEvent down;
    down.type = T::MouseDown;
    down.position = {400, 300};
    frame({down});
    const Vec3 still = freeObj->localPosition();
    // W is held while the pointer rests on the press position; the key alone must not move the
    // camera.
    frame({key(T::KeyDown, KeyCode::W)});
    frames(30);
    EXPECT_EQ(freeObj->localPosition(), still);
    InputEvent move;
    move.type = T::MouseMove;
    move.position = {500, 300};
    // The button was never released, so this is a drag 100 px to the right of the press, with W
    // still held.
    frame({move});
    for (int i = 0; i < 400; ++i) {
        // Elevate and Zoom are called directly, 400 times over, to push against the walls of the
        // box from inside.
        fc->Elevate({300, 300});
        fc->Zoom(300);
        frames(1);
    }
    const Vec3 p = freeObj->localPosition();
    EXPECT_LE(std::fabs(p.x), 25.0f);
    EXPECT_LE(std::fabs(p.z), 25.0f);
    EXPECT_GE(p.y, 0.5f);
    EXPECT_LE(p.y, 50.0f);
}

TEST_F(FlightCamerasTest, ShakeSettlesWithoutAmountAndKeepsTheAnglesWithoutDuration) {
    SceneObject* c = scene->createObject("Shaken");
    c->setLocalEulerAngles({10, 20, 0});
    auto* s = c->addComponent<ZelvarG::CameraShake>();
    s->shakeDuration = 0.0f;
    s->shakeAmount = 5.0f;
    // With a duration of zero the amount of 5 has no effect, and the angles set above survive 20
    // frames.
    frames(20);
    EXPECT_NEAR(c->localEulerAngles().x, 10.0f, 1e-3f);
    EXPECT_NEAR(c->localEulerAngles().y, 20.0f, 1e-3f);

    s->shakeDuration = 0.05f;
    frames(50);
    const Vec3 e = c->localEulerAngles();
    // Targets are 0 or -amount on each axis.
    auto signedDeg = [](float a) { return a > 180 ? a - 360 : a; };
    // The half degree on either side of the range from -5 to 0 is slack for the movement between
    // targets.
    EXPECT_GE(signedDeg(e.x), -5.5f);
    EXPECT_LE(signedDeg(e.x), 0.5f);
    // Without an amount each target is 0, so the camera settles at zero and not at the 10 and 20
    // degrees it was given first.
    s->shakeAmount = 0.0f;
    frames(60);
    EXPECT_NEAR(signedDeg(c->localEulerAngles().x), 0.0f, 0.05f);
    EXPECT_NEAR(signedDeg(c->localEulerAngles().y), 0.0f, 0.05f);
}

} // namespace
