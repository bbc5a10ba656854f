/*
 * Orbits, zooms and raises the assembly camera from touch, joystick and mouse. Each update gathers
 * input into a target turn in rotInput, a wanted distance in cameraDistance and a vertical speed
 * in ElevateNow, then applies them. The rig turns and moves up and down, while the camera only
 * slides along its local z. That z is negative, so the distance clamps run over negative ranges.
 */
#include "assembly/TouchCamera.h"

#include "assembly/RAUCore.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/MathUtil.h"
#include "engine/math/Quat.h"
#include "engine/math/Smoothing.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/platform/Screen.h"
#include "shell/CallScene.h"
#include "shell/UITouched.h"

namespace ZelvarG {

using zelvar::Input;
using zelvar::MathUtil;
using zelvar::Quat;
using zelvar::Vec2;
using zelvar::Vec3;

namespace {

// Angles read back lie in [0, 360); the target works in (-180, 180].
float signedAngle(float deg) { return deg > 180.0f ? deg - 360.0f : deg; }

bool primaryPressBegan() {
    if (Input::touchCount() > 0 && Input::getTouch(0).phase == zelvar::TouchPhase::Began) return true;
    return Input::getMouseButtonDown(0);
}

bool primaryReleased() {
    if (Input::touchCount() > 0) {
        const auto ph = Input::getTouch(0).phase;
        if (ph == zelvar::TouchPhase::Ended || ph == zelvar::TouchPhase::Canceled) return true;
    }
    return Input::getMouseButtonUp(0);
}

} // namespace

void TouchCamera::start() {
    if (Camera) cameraDistance = Camera->localPosition().z;
    xAngle = yAngle = 0.0f;
    object()->setLocalRotation(Quat::identity());
}

// The cached core is used only while it is active and still bears the name; otherwise it is looked
// up again. The result may be null.
RAUCore* TouchCamera::core() const {
    constexpr const char* kName = "RAUCore";
    if (RAUCore* c = core_.get(); c && c->object()->activeInHierarchy() && c->object()->name == kName) return c;
    zelvar::SceneObject* o = scene()->find(kName);
    core_ = o ? o->getComponent<RAUCore>() : nullptr;
    return core_.get();
}

bool TouchCamera::holdStill() const {
    if (RAUCore::objectSelected) return true;
    const RAUCore* c = core();
    return c && c->NextInstantiate > 0;
}

void TouchCamera::update() {
    const float dt = zelvar::Time::deltaTime;
    zelvar::SceneObject* rig = object();

    // Resetting the target to the rig's present angles drops any turn still being eased in, so the
    // view stops where it is.
    if (CallScene::VABMode && holdStill()) {
        const Vec3 e = rig->localEulerAngles();
        // A tilt of 350 has to become -10 here, or the clamp to viewRange below would take it for
        // a large positive tilt.
        rotInput = {signedAngle(e.x), signedAngle(e.y)};
    }

    if (primaryPressBegan() && !UITouched::UITD) {
        initialPointerPos = Input::mousePosition();
    } else if (!UITouched::UIT && !UITouched::LastUIT && !UITouched::UITD && !CallScene::GamePaused &&
               !primaryReleased()) {
        const float jx = Input::getAxisRaw("JoystickSHX"), jy = Input::getAxisRaw("JoystickSHY");
        const int touches = Input::touchCount();
        if ((touches == 1 || jx != 0.0f || jy != 0.0f) && (!RAUCore::objectSelected || !CallScene::VABMode)) {
            if (touches == 1) {
                const Vec2 m = Input::getTouch(0).deltaPosition;
                turn(m.x / float(zelvar::Screen::width), m.y / float(zelvar::Screen::height));
            } else {
                turn(jx, jy);
            }
        } else if (touches == 2) {
            pinch();
        } else if (Input::getMouseButton(1)) {
            Input::setCursorVisible(false);
            Input::setCursorLocked(true);
            Vec2 motion{Input::getAxisRaw("Mouse X"), Input::getAxisRaw("Mouse Y")};
            const Vec2 at = Input::mousePosition();
            // When the axes report nothing, motion comes from the pointer's positions, but only
            // once this hold of the button has stored one; otherwise the first frame would jump.
            if (motion == Vec2::zero() && turnPointerKnown_) motion = (at - turnPointer_) * Input::kMouseAxisScale;
            turnPointer_ = at;
            turnPointerKnown_ = true;
            turn(motion.x / 100.0f, motion.y / 100.0f);
        }
    }

    if (MaxElevate != 0.0f || MinElevate != 0.0f) {
        ElevateNow = zelvar::Smoothing::smoothDamp(ElevateNow, 0.0f, currentvelocity, dt * ElevateDecreaseValue, dt);
        // cameraDistance is negative, so a positive ElevateNow raises the rig, and faster from
        // farther away: -10 with 0.5 over 0.02 s gives +0.1.
        const float y = rig->localPosition().y - cameraDistance * ElevateNow * dt;
        rig->setLocalPosition({0.0f, MathUtil::clamp(y, MinElevate, MaxElevate), 0.0f});
    }

    // Only the placed position is shortened by an obstacle; cameraDistance keeps the wanted value,
    // so the camera moves back out afterwards unless a zoom has started from the shorter one.
    if (Camera) Camera->setLocalPosition({0.0f, 0.0f, MathUtil::clamp(cameraDistance, -CameraMaxDistance(), -zoomOutMin)});

    if (!Input::getMouseButton(1)) {
        turnPointerKnown_ = false;
        Input::setCursorVisible(true);
        Input::setCursorLocked(false);
    }

    const float s = Input::mouseScrollDelta().y;
    if (s != 0.0f) {
        if (!Input::getKey(zelvar::KeyCode::LeftShift)) Zoom(s / 10.0f);
        else ElevateNow = ElevateSpeed * s / 20.0f;
    }

    rotInput.x = MathUtil::clamp(rotInput.x, -viewRange, viewRange);
    const Quat target = Quat::euler(rotInput.x, rotInput.y, 0.0f);
    // The blend factor is capped at 1, so a long frame lands on the target instead of overshooting
    // it.
    rig->setLocalRotation(Quat::lerp(rig->localRotation(), target, std::min(dt * rotSmoothing, 1.0f)));
    const Vec3 e = rig->localEulerAngles();
    // Blending two rotations can bring in some roll; zeroing z keeps the horizon level.
    rig->setLocalEulerAngles({e.x, e.y, 0.0f});
}

void TouchCamera::turn(float a, float b) {
    rotInput.x -= b * rotSpeed;
    rotInput.y += a * rotSpeed;
}

void TouchCamera::pinch() {
    const zelvar::Touch t0 = Input::getTouch(0), t1 = Input::getTouch(1);
    const float h = float(zelvar::Screen::height);
    // Fingers moving the same way add up and elevate; in a pure pinch, say +0.1 and -0.1, they
    // cancel.
    const float vertical = t0.deltaPosition.y / h + t1.deltaPosition.y / h;
    ElevateNow = -vertical * ElevateSpeed;
    zelvar::Log::debug(vertical);
    const float now = (t0.position - t1.position).magnitude();
    const float before = ((t0.position - t0.deltaPosition) - (t1.position - t1.deltaPosition)).magnitude();
    Zoom((now - before) / h * PinchValue);
}

void TouchCamera::Zoom(float increment) {
    const float z = Camera ? Camera->localPosition().z : cameraDistance;
    // The step is proportional to the distance: z = -10 with increment 0.1 gives -9, so positive
    // increments move closer, within the limits.
    cameraDistance = MathUtil::clamp(z - z * increment, -zoomOutMax, -zoomOutMin);
}

void TouchCamera::Elevate(float e) { ElevateNow = ElevateSpeed * e; }

// Casts from the rig back towards the camera, ignoring the layers in AvoidLayer. A hit at 10
// allows 9, which keeps the camera in front of the surface; with no hit the limit is zoomOutMax.
float TouchCamera::CameraMaxDistance() const {
    const zelvar::SceneObject* rig = object();
    zelvar::RaycastHit hit;
    if (zelvar::Physics::raycast(*scene(), rig->position(), -rig->forward(), hit, zoomOutMax, ~AvoidLayer))
        return 0.9f * hit.distance;
    return zoomOutMax;
}

} // namespace ZelvarG
