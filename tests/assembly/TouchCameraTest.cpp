// The assembly camera rig and its aids, driven through the real input queue a frame at a time.
#include "assembly/BlueVAB.h"
#include "assembly/RAUCore.h"
#include "assembly/TouchCamera.h"
#include "assembly/VABCameraFunctions.h"
#include "assembly/VABCenterOfMass.h"
#include "assembly/Zoom.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/DefaultControls.h"
#include "engine/ui/Image.h"
#include "shell/ShellFixture.h"

#include <cmath>

using namespace zelvar;
using ZelvarG::CallScene;
using ZelvarG::RAUCore;
using ZelvarG::TouchCamera;
using ZelvarG::UITouched;
using T = InputEvent::Type;

namespace {

// A rig at the origin with the main camera 20 m behind it, the touch flags refreshed every
// frame, and an (idle) assembly core for the palette state.
class TouchCameraTest : public ShellTest {
protected:
    // The order matters here. The camera stands at z -20 before TouchCamera is added, because the
    // rig takes its starting distance from where the camera is, and the closing frame lets it do
    // so. The core stays disabled, so it does no work of its own, yet its fields can still be set
    // to hold the rig.
    void SetUp() override {
        ShellTest::SetUp();
        Screen::resetStatics();
        RAUCore::resetStatics();
        CallScene::VABMode = true;
        scene->createObject("UI")->addComponent<UITouched>();
        auto* coreObject = scene->createObject("RAUCore");
        scene->createObject("ConnectionPreview", coreObject)->setActive(false);
        core = coreObject->addComponent<RAUCore>();
        core->setEnabled(false);
        rig = scene->createObject("CameraRig");
        cam = scene->createObject("Main Camera", rig);
        cam->tag = "MainCamera";
        cam->setLocalPosition({0, 0, -20});
        cam->addComponent<Camera>();
        tc = rig->addComponent<TouchCamera>();
        tc->Camera = cam;
        tc->rotSpeed = 250.0f;
        tc->viewRange = 60.0f;
        frames(1);
    }
    void TearDown() override {
        RAUCore::resetStatics();
        ShellTest::TearDown();
    }
    // Events queued in one call all arrive in the same frame, which the two-finger and
    // key-plus-wheel tests rely on. Called with nothing, it simply lets one frame pass.
    void frame(std::initializer_list<InputEvent> events = {}) {
        for (const auto& e : events) Input::queueEvent(e);
        frames(1);
    }
    static InputEvent finger(T t, int id, Vec2 p) {
        InputEvent e;
        e.type = t;
        e.fingerId = id;
        e.position = p;
        return e;
    }
    static InputEvent mouse(T t, Vec2 p, int button = 0) {
        InputEvent e;
        e.type = t;
        e.button = button;
        e.position = p;
        return e;
    }
    // Carries movement only, with no pointer position, so it can turn the rig while the cursor is
    // locked.
    static InputEvent motion(Vec2 d) {
        InputEvent e;
        e.type = T::MouseMove;
        e.delta = d;
        e.hasDelta = true;
        e.hasPosition = false;
        return e;
    }
    static InputEvent wheel(float dy) {
        InputEvent e;
        e.type = T::Wheel;
        e.scroll = {0, dy};
        return e;
    }
    static InputEvent key(T t, KeyCode k) {
        InputEvent e;
        e.type = t;
        e.key = k;
        return e;
    }
    /// A one-finger drag: down, then one move per step, then up.
    void drag(Vec2 from, Vec2 step, int steps) {
        frame({finger(T::TouchDown, 0, from)});
        // Each position is worked out from the starting point, so the finger ends exactly at from
        // + step * steps, where the release is also sent.
        for (int i = 1; i <= steps; ++i) frame({finger(T::TouchMove, 0, from + step * float(i))});
        frame({finger(T::TouchUp, 0, from + step * float(steps))});
    }
    // Euler angles are read as 0 to 360, so an upward pitch of -25 comes back as 335 and is mapped
    // to a signed angle here.
    float pitch() const {
        float x = rig->localEulerAngles().x;
        return x > 180 ? x - 360 : x;
    }
    float yaw() const {
        float y = rig->localEulerAngles().y;
        return y > 180 ? y - 360 : y;
    }
    SceneObject* rig = nullptr;
    SceneObject* cam = nullptr;
    TouchCamera* tc = nullptr;
    RAUCore* core = nullptr;
};

TEST_F(TouchCameraTest, StartsUnturnedWithTheCameraDistanceItFound) {
    // The distance is a signed local z: negative means behind the rig, and coming closer moves it
    // towards zero.
    EXPECT_FLOAT_EQ(tc->cameraDistance, -20.0f);
    EXPECT_EQ(rig->localRotation(), Quat::identity());
    EXPECT_FLOAT_EQ(cam->localPosition().z, -20.0f);
}

TEST_F(TouchCameraTest, OneFingerTurnsByTheShareOfTheScreenItCrosses) {
    // 128 px right is a tenth of the width, 72 px up a tenth of the height: 25 deg each.
    drag({600, 300}, {32, 18}, 4);
    EXPECT_NEAR(tc->rotInput.y, 25.0f, 1e-3f);
    EXPECT_NEAR(tc->rotInput.x, -25.0f, 1e-3f);
    // The target in rotInput is complete as soon as the drag ends, but the rig eases towards it,
    // so the angles are compared only after many frames.
    frames(120);
    EXPECT_NEAR(yaw(), 25.0f, 0.05f);
    EXPECT_NEAR(pitch(), -25.0f, 0.05f);
    EXPECT_NEAR(rig->localEulerAngles().z, 0.0f, 1e-3f) << "the rig never rolls";
}

TEST_F(TouchCameraTest, RightMouseButtonTurnsAndLocksTheCursorWhileHeld) {
    frame({mouse(T::MouseDown, {640, 360}, 1)});
    frame({motion({100, -40})}); // Mouse X 10, Mouse Y -4 axis units
    // One axis unit is worth 2.5 degrees at this rotSpeed: 10 units across give 25, and -4 units
    // give +10 of pitch because moving down tilts the other way.
    EXPECT_NEAR(tc->rotInput.y, 25.0f, 1e-3f);
    EXPECT_NEAR(tc->rotInput.x, 10.0f, 1e-3f);
    EXPECT_TRUE(Input::cursorLocked());
    EXPECT_FALSE(Input::cursorVisible());
    frame({mouse(T::MouseUp, {640, 360}, 1)});
    frame();
    EXPECT_FALSE(Input::cursorLocked());
    EXPECT_TRUE(Input::cursorVisible());

    // The left button drags nothing on its own.
    const Vec2 before = tc->rotInput;
    frame({mouse(T::MouseDown, {640, 360})});
    frame({mouse(T::MouseMove, {900, 500})});
    frame({mouse(T::MouseUp, {900, 500})});
    EXPECT_EQ(tc->rotInput, before);
}

TEST_F(TouchCameraTest, GamepadStickTurnsEveryFrame) {
    // The stick adds value * rotSpeed on every frame, with no frame time in the product: 0.02 *
    // 250 = 5 degrees, so ten frames give 50. The axis returns to zero before the extra frame so
    // that only those ten count.
    Input::setVirtualAxis("JoystickSHX", 0.02f);
    frames(10);
    Input::setVirtualAxis("JoystickSHX", 0.0f);
    frames(1);
    EXPECT_NEAR(tc->rotInput.y, 10 * 0.02f * 250.0f, 1e-3f);
}

TEST_F(TouchCameraTest, PitchTargetStopsAtTheViewRange) {
    drag({600, 100}, {0, 72}, 7); // 7 x 25 deg upward, far past 60
    EXPECT_FLOAT_EQ(tc->rotInput.x, -60.0f);
    // The limit applies to the target itself, so overshoot is not remembered. Eight steps down are
    // worth 200 degrees: from -60 they run into +60, whereas a stored -175 would have ended at 25.
    drag({600, 600}, {0, -72}, 8);
    EXPECT_FLOAT_EQ(tc->rotInput.x, 60.0f);
    frames(150);
    EXPECT_NEAR(pitch(), 60.0f, 0.05f);
}

TEST_F(TouchCameraTest, TouchesMeantForTheInterfaceNeverTurn) {
    PointerOverInterface::install([](int, Vec2 p) { return p.x < 200; });
    drag({100, 300}, {10, 0}, 5); // on a control all the way
    EXPECT_EQ(tc->rotInput, Vec2(0, 0));
    // The first move already reaches x = 250, outside the strip. The place where the touch began
    // decides, and it holds until the finger is lifted.
    drag({150, 300}, {100, 0}, 5); // begins on a control, slides onto the scene
    EXPECT_EQ(tc->rotInput, Vec2(0, 0));
    drag({600, 300}, {32, 0}, 4); // on the scene
    EXPECT_NEAR(tc->rotInput.y, 25.0f, 1e-3f);
}

TEST_F(TouchCameraTest, NoTurnWhilePaused) {
    CallScene::GamePaused = true;
    drag({600, 300}, {32, 0}, 4);
    EXPECT_EQ(tc->rotInput, Vec2(0, 0));
}

TEST_F(TouchCameraTest, HoldsStillWhileAPartIsChosenSelectedOrAPipeDrawn) {
    // The palette is the strip x < 200; a part is chosen by pressing its button there.
    PointerOverInterface::install([](int, Vec2 p) { return p.x < 200; });
    // Two separate reasons to hold: a chosen palette part with the finger starting on the strip,
    // and a selection with the finger on the open scene, where the same drag would otherwise turn
    // the rig.
    const struct {
        const char* what;
        int nextInstantiate;
        bool selected;
        Vec2 from;
    } cases[] = {{"palette part dragged into the scene", 3, false, {100, 300}},
                 {"part selected or pipe drawn, finger on the scene", -1, true, {600, 300}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Mid-swing: the rig stands at (20, 300) on its way to a target at (0, 0).
        rig->setLocalEulerAngles({20, 300, 0});
        tc->rotInput = {0, 0};
        core->NextInstantiate = c.nextInstantiate;
        RAUCore::objectSelected = c.selected;
        drag(c.from, {64, 18}, 6);
        frames(5);
        // The target follows the rig as it stands, mapped into (-180, 180]: the swing stops.
        EXPECT_NEAR(tc->rotInput.x, 20.0f, 1e-3f);
        EXPECT_NEAR(tc->rotInput.y, -60.0f, 1e-3f);
        EXPECT_NEAR(pitch(), 20.0f, 1e-3f);
        EXPECT_NEAR(yaw(), -60.0f, 1e-3f);
        // Both reasons are cleared after each case, so the second one rests on the selection
        // alone.
        core->NextInstantiate = -1;
        RAUCore::objectSelected = false;
    }
    // Outside the assembly building a selection does not hold the rig.
    CallScene::VABMode = false;
    RAUCore::objectSelected = true;
    drag({600, 300}, {32, 0}, 4);
    // The last case left the target at -60, and a 128 px drag adds its usual 25 degrees to that.
    EXPECT_NEAR(tc->rotInput.y, -60.0f + 25.0f, 1e-3f);
}

// The core that holds the rig is the one there now: gone, inactive or renamed, it holds nothing,
// and a new one is found.
TEST_F(TouchCameraTest, HoldsStillForTheCoreThatIsThereNow) {
    // Sets the rig away from its target and runs three frames. When held, the target is pulled to
    // the rig and the pitch stays at 20; when free, the rig eases towards 0 and leaves 20 by more
    // than the tolerance.
    auto holds = [&] {
        rig->setLocalEulerAngles({20, 300, 0});
        tc->rotInput = {0, 0};
        frames(3);
        return std::fabs(pitch() - 20.0f) < 1e-3f;
    };
    EXPECT_FALSE(holds());
    core->NextInstantiate = 3;
    EXPECT_TRUE(holds());
    scene->destroy(core->object());
    frames(1);
    EXPECT_FALSE(holds());
    SceneObject* next = scene->createObject("RAUCore");
    auto* nextCore = next->addComponent<RAUCore>();
    // A disabled component still holds the rig as long as its object is active. Deactivating the
    // object, as done further down, is what releases it.
    nextCore->setEnabled(false);
    nextCore->NextInstantiate = 3;
    EXPECT_TRUE(holds());
    next->setActive(false);
    EXPECT_FALSE(holds());
    next->setActive(true);
    EXPECT_TRUE(holds());
    next->name = "Spare";
    EXPECT_FALSE(holds());
}

TEST_F(TouchCameraTest, WheelZoomsByATenthOfTheDistancePerStep) {
    frame({wheel(1)});
    EXPECT_FLOAT_EQ(tc->cameraDistance, -18.0f);
    frame();
    EXPECT_FLOAT_EQ(cam->localPosition().z, -18.0f);
    // Steps are shares of the current distance, not of the starting one: two steps out from 18 m
    // add 3.6 m and give -21.6.
    frame({wheel(-2)});
    EXPECT_FLOAT_EQ(tc->cameraDistance, -18.0f - 18.0f * 0.2f);
}

TEST_F(TouchCameraTest, ZoomStaysWithinItsLimits) {
    tc->zoomOutMax = 30.0f;
    const struct {
        float increment;
        float expected;
    } cases[] = {{0.99f, -1.0f}, {-5.0f, -30.0f}, {0.5f, -10.0f}};
    // From 20 m, 0.99 would leave 0.2 m and is held at 1, -5 would give 120 m and is held at
    // zoomOutMax, and 0.5 simply halves the distance.
    for (const auto& c : cases) {
        tc->Zoom(c.increment);
        EXPECT_FLOAT_EQ(tc->cameraDistance, c.expected) << c.increment;
        // Zoom starts from the camera's actual local z, so putting the camera back is enough to
        // make the cases independent. From the stored -30 the last case would give -15 instead of
        // -10.
        cam->setLocalPosition({0, 0, -20});
    }
}

TEST_F(TouchCameraTest, SpreadingTwoFingersComesCloserAndRaisingThemLowersTheRig) {
    // A pinch counts as its share of the screen height times PinchValue. The height limits are
    // opened as well, because with both at 0 the rig would not move up or down.
    tc->PinchValue = 2.0f;
    tc->MinElevate = -50.0f;
    tc->MaxElevate = 50.0f;
    frame({finger(T::TouchDown, 0, {540, 360}), finger(T::TouchDown, 1, {740, 360})});
    // Both fingers 36 px up (a twentieth of the height each), apart by 72 px more.
    frame({finger(T::TouchMove, 0, {504, 396}), finger(T::TouchMove, 1, {776, 396})});
    // The gap grows from 200 to 272 px, a tenth of the height, so the camera comes closer by 0.1 *
    // 2 = 0.2 of its 20 m and ends at -16.
    EXPECT_NEAR(tc->cameraDistance, -20.0f + 20.0f * (72.0f / 720.0f * 2.0f), 1e-4f);
    const float y0 = rig->localPosition().y;
    EXPECT_LT(y0, 0.0f) << "moving both fingers up lowers the rig";

    // Pinching in moves out, and never past the farthest distance.
    tc->zoomOutMax = 20.0f;
    // Each step closes the gap by 60 px, worth 60 / 720 * 2 = one sixth of the distance outwards,
    // so three steps from 16 m would go past the 20 m limit.
    for (int i = 1; i <= 3; ++i)
        frame({finger(T::TouchMove, 0, {504.0f + 30 * i, 396}), finger(T::TouchMove, 1, {776.0f - 30 * i, 396})});
    EXPECT_FLOAT_EQ(tc->cameraDistance, -20.0f);
    frame({finger(T::TouchUp, 0, {594, 396}), finger(T::TouchUp, 1, {686, 396})});
}

TEST_F(TouchCameraTest, ShiftWheelRaisesOnlyWithHeightLimits) {
    // Shift is never released in this test, so the later wheel events count as Shift plus wheel
    // too, although they carry no key.
    frame({key(T::KeyDown, KeyCode::LeftShift), wheel(1)});
    EXPECT_FLOAT_EQ(tc->ElevateNow, 1.0f / 20.0f);
    frames(20);
    EXPECT_EQ(rig->localPosition(), Vec3(0, 0, 0)) << "both limits 0: height control is off";

    tc->MinElevate = 0.0f;
    tc->MaxElevate = 3.0f;
    tc->ElevateDecreaseValue = 25.0f; // half a second of smoothing at 0.02 s frames
    tc->cameraDistance = -20.0f;
    frame({wheel(1)});
    frames(30);
    const float y = rig->localPosition().y;
    EXPECT_GT(y, 0.0f);
    EXPECT_FLOAT_EQ(tc->cameraDistance, -20.0f) << "with Shift the wheel does not zoom";
    // A hundred wheel steps ask for far more than 3 m. The height must end exactly on the limit,
    // and the speed must still fade out there.
    for (int i = 0; i < 20; ++i) frame({wheel(5)});
    frames(200);
    EXPECT_FLOAT_EQ(rig->localPosition().y, 3.0f);
    EXPECT_NEAR(tc->ElevateNow, 0.0f, 1e-3f) << "the height speed dies away";
}

TEST_F(TouchCameraTest, AWallBehindTheRigShortensTheViewOnlyWhileItIsThere) {
    SceneObject* wall = scene->createObject("Wall");
    auto* box = wall->addComponent<BoxCollider>();
    box->setSize({20, 20, 0.2f});
    wall->setPosition({0, 0, -5.1f}); // its near face 5 m behind the rig
    frame();
    // The box is 0.2 deep and centred at -5.1, so its near face lies at -5.0. The view ends half a
    // metre in front of that.
    EXPECT_NEAR(tc->CameraMaxDistance(), 4.5f, 1e-3f);
    EXPECT_NEAR(cam->localPosition().z, -4.5f, 1e-3f);
    // The chosen distance is left alone and only the camera's position is shortened, so the view
    // returns to 20 m by itself once nothing blocks it.
    EXPECT_FLOAT_EQ(tc->cameraDistance, -20.0f);

    wall->setLayer(9);
    // AvoidLayer is a bit mask, not a layer number, hence the shift by 9.
    tc->AvoidLayer = 1u << 9;
    frame();
    EXPECT_FLOAT_EQ(cam->localPosition().z, -20.0f) << "an avoided layer does not stop the camera";
}

// --- height buttons and keys --------------------------------------------------------------------

class CameraHeightTest : public TouchCameraTest {
protected:
    void SetUp() override {
        TouchCameraTest::SetUp();
        // TouchCamera is switched off so that VABCameraFunctions alone moves the rig and the
        // heights can be compared exactly.
        tc->setEnabled(false);
        vab = rig->addComponent<ZelvarG::VABCameraFunctions>();
        vab->Speed = 0.5f;
        vab->LimitHeightMin = 0.0f;
        vab->LimitHeightMax = 4.0f;
    }
    ZelvarG::VABCameraFunctions* vab = nullptr;
};

TEST_F(CameraHeightTest, KeysERaiseAndQLowerFasterWhenZoomedOut) {
    frame({key(T::KeyDown, KeyCode::E)});
    // Velocity 0.5 at camera z -20: 10 m/s, minus the damping that starts in the same frame.
    EXPECT_NEAR(rig->localPosition().y, 0.5f * 0.02f * 20.0f, 1e-5f);
    frames(10);
    const float raised = rig->localPosition().y;
    frame({key(T::KeyUp, KeyCode::E)});
    frames(50);
    // Letting go does not stop the rig at once. It coasts a little further while the velocity
    // decays.
    EXPECT_GT(rig->localPosition().y, raised);
    EXPECT_NEAR(vab->Velocity, 0.0f, 1e-3f) << "stops by itself after the key is let go";

    cam->setLocalPosition({0, 0, -5});
    const float y = rig->localPosition().y;
    frame({key(T::KeyDown, KeyCode::Q)});
    EXPECT_NEAR(rig->localPosition().y, y - 0.5f * 0.02f * 5.0f, 1e-5f);
    frames(200);
    EXPECT_FLOAT_EQ(rig->localPosition().y, 0.0f) << "held at the lower limit";
    frame({key(T::KeyUp, KeyCode::Q), key(T::KeyDown, KeyCode::E)});
    frames(300);
    EXPECT_FLOAT_EQ(rig->localPosition().y, 4.0f) << "held at the upper limit";
}

TEST_F(CameraHeightTest, TypingIntoAFieldMovesNothing) {
    Input::setTextInputActive(true);
    frame({key(T::KeyDown, KeyCode::E)});
    frames(5);
    EXPECT_FLOAT_EQ(rig->localPosition().y, 0.0f);
    // Text input is global input state, so it is switched off again before the test ends.
    Input::setTextInputActive(false);
}

TEST_F(CameraHeightTest, HoldButtonsDriveTheHeightWhilePressed) {
    auto* up = scene->createObject("Up")->addComponent<ZelvarG::Zoom>();
    up->vab = vab;
    up->direction = 1.0f;
    auto* down = scene->createObject("Down")->addComponent<ZelvarG::Zoom>();
    down->vab = vab;
    down->direction = -1.0f;
    // PointerDown is called once, and the button must keep renewing the velocity by itself until
    // PointerUp, otherwise damping would have pulled it below 0.5 within these ten frames.
    up->PointerDown();
    frames(10);
    EXPECT_FLOAT_EQ(vab->Velocity, 0.5f) << "kept at full speed while pressed";
    up->PointerUp();
    frames(60);
    const float top = rig->localPosition().y;
    // Ten frames at 0.2 m each climb about 2 m, which clears this bound and stays under the upper
    // limit of 4.
    EXPECT_GT(top, 0.9f);
    EXPECT_NEAR(vab->Velocity, 0.0f, 1e-3f);
    down->PointerDown();
    frames(3);
    EXPECT_LT(rig->localPosition().y, top);
    EXPECT_FLOAT_EQ(vab->Velocity, -0.5f);
}

// --- centre-of-mass marker and the blue backdrop ------------------------------------------------------

TEST_F(TouchCameraTest, CentreOfMassMarkerShowsOnlyWithARocket) {
    SceneObject* rocket = scene->createObject("Rocket");
    SceneObject* marker = scene->createObject("Marker");
    auto* renderer = marker->addComponent<MeshRenderer>();
    marker->addComponent<ZelvarG::VABCenterOfMass>();
    SceneObject* canvas = ui::DefaultControls::canvas(*scene);
    ui::Image* icon = ui::DefaultControls::image(canvas, "Icon", Rgba::white());
    // The same component serves a mesh renderer and an interface image. The marker keeps the
    // component's default rocketObject, while the icon sets its own, which lets the two part ways
    // at the end of the test.
    icon->object()->addComponent<ZelvarG::VABCenterOfMass>()->rocketObject = "Rocket";
    frame();
    EXPECT_FALSE(renderer->enabled());
    EXPECT_FALSE(icon->enabled());
    // A Rocket object without children counts as no rocket. Its first part makes both markers
    // appear.
    SceneObject* part = scene->createObject("Tank", rocket);
    frame();
    EXPECT_TRUE(renderer->enabled());
    EXPECT_TRUE(icon->enabled());
    scene->destroy(part);
    frames(2);
    EXPECT_FALSE(renderer->enabled());
    rocket->setActive(false); // no rocket object to be found at all
    // The renderer was already off, so it is switched on by hand. Finding it off afterwards proves
    // that the component acts even when no rocket object is found.
    marker->getComponent<MeshRenderer>()->setEnabled(true);
    frame();
    EXPECT_FALSE(renderer->enabled());

    // The rocket object found once is not kept past its end, its renaming or a new name asked for.
    rocket->setActive(true);
    scene->createObject("Tank", rocket);
    frame();
    EXPECT_TRUE(renderer->enabled());
    scene->destroy(rocket);
    frames(2);
    EXPECT_FALSE(renderer->enabled());
    SceneObject* next = scene->createObject("Rocket");
    scene->createObject("Tank", next);
    frame();
    EXPECT_TRUE(renderer->enabled());
    EXPECT_TRUE(icon->enabled());
    next->name = "Stage";
    frame();
    EXPECT_FALSE(renderer->enabled());
    // Only the icon is told the new name, so it shows again while the marker, still looking for
    // Rocket, stays hidden.
    icon->object()->getComponent<ZelvarG::VABCenterOfMass>()->rocketObject = "Stage";
    frame();
    EXPECT_FALSE(renderer->enabled());
    EXPECT_TRUE(icon->enabled());
}

TEST_F(TouchCameraTest, BlueBackdropSwitchesSkyAndSurroundings) {
    auto* blue = scene->createObject("Sky")->addComponent<ZelvarG::BlueVAB>();
    blue->DefaultSkybox = RenderSettings::createDefaultSky();
    blue->BlueSkybox = RenderSettings::createPlainBlueSky();
    SceneObject* site = scene->createObject("SpaceCenter");
    blue->SpaceCenter = site;
    RenderSettings::skybox = blue->DefaultSkybox;
    blue->ActiveBlueVAB();
    EXPECT_TRUE(blue->BlVAB);
    EXPECT_EQ(RenderSettings::skybox, blue->BlueSkybox);
    EXPECT_FALSE(site->activeSelf());
    // The same call switches back: BlVAB picks the sky, and the site is active only while the
    // default one is shown.
    blue->ActiveBlueVAB();
    EXPECT_FALSE(blue->BlVAB);
    EXPECT_EQ(RenderSettings::skybox, blue->DefaultSkybox);
    EXPECT_TRUE(site->activeSelf());
    // The skybox is a static setting and would otherwise carry over into later tests.
    RenderSettings::resetStatics();
}

} // namespace
