/*
 * Collects look, pan and zoom requests from touch, stick, mouse and keys, and applies the turn and
 * the dolly zoom. PointerInput picks one look source and changes rotInput, or Move and
 * cameraDistance for a pinch; Keyboard writes Move and cameraDistance and adds to wheelMove_.
 * UpdateRotation then eases the object toward rotInput, so it belongs after the input calls of a
 * frame. Move, cameraDistance and wheelMove_ are not cleared here.
 */
#include "flightui/CameraControl.h"

#include "assembly/RAUCore.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/MathUtil.h"
#include "engine/math/Quat.h"
#include "engine/platform/Screen.h"
#include "shell/CallScene.h"
#include "shell/UITouched.h"

#include <algorithm>
#include <cmath>

namespace ZelvarG {

using zelvar::Input;
using zelvar::Vec2;
using zelvar::Vec3;

void CameraControl::HandleRotationInput(Vec2 mouseInput) {
    rotInput.x -= mouseInput.y * rotSpeed;
    rotInput.y += mouseInput.x * rotSpeed;
}

Vec2 CameraControl::CameraRotationLock(Vec2 tr) const {
    return {zelvar::MathUtil::clamp(tr.x, -viewRange, viewRange), tr.y};
}

bool CameraControl::sceneInputAllowed() {
    // A press that began on a control stays the control's while it is dragged off it.
    return !UITouched::UIT && !UITouched::UITD && !CallScene::GamePaused && !(CallScene::VABMode && RAUCore::objectSelected);
}

void CameraControl::Touch() {
    float a, b;
    if (Input::touchCount() == 1) {
        const Vec2 d = Input::getTouch(0).deltaPosition;
        // Dividing by the screen size makes a drag independent of resolution: 480 px on a 1920 px
        // wide screen is 0.25, or 45 degrees of yaw at the default rotSpeed.
        a = d.x / float(zelvar::Screen::width);
        b = d.y / float(zelvar::Screen::height);
    } else {
        a = Input::getAxisRaw("JoystickSHX");
        b = Input::getAxisRaw("JoystickSHY");
    }
    rotInput.x -= b * rotSpeed;
    rotInput.y += a * rotSpeed;
}

void CameraControl::TouchMousePosition() {
    const Vec2 m(Input::getAxisRaw("Mouse X"), Input::getAxisRaw("Mouse Y"));
    rotInput.x -= m.y / 100.0f * rotSpeed;
    rotInput.y += m.x / 100.0f * rotSpeed;
}

void CameraControl::Pinch() {
    const zelvar::Touch t0 = Input::getTouch(0), t1 = Input::getTouch(1);
    const float w = float(zelvar::Screen::width), h = float(zelvar::Screen::height);
    // The sign is reversed so the camera moves against the fingers and the scene seems to follow
    // them.
    Move.x = -(t0.deltaPosition.x + t1.deltaPosition.x) / w * TouchMoveSpeed;
    Move.y = -(t0.deltaPosition.y + t1.deltaPosition.y) / h * TouchMoveSpeed;
    const float now = Vec2::distance(t0.position, t1.position);
    // The previous finger positions are rebuilt from the deltas. Spreading from 300 to 350 px on a
    // 1000 px high screen gives 0.05 × 200 = 10, a forward zoom.
    const float before = Vec2::distance(t0.position - t0.deltaPosition, t1.position - t1.deltaPosition);
    cameraDistance = (now - before) / h * PinchValue;
}

void CameraControl::PointerInput(bool pinchAllowed) {
    const int touches = Input::touchCount();
    // A deflected stick wins even over two fingers; Touch then reads the stick, because the touch
    // count is not 1.
    if (touches == 1 || Input::getAxisRaw("JoystickSHX") != 0.0f || Input::getAxisRaw("JoystickSHY") != 0.0f) {
        Touch();
    } else if (touches == 2) {
        if (pinchAllowed) Pinch();
    } else if (Input::getMouseButton(1) || (leftDragLook && touches == 0 && Input::getMouseButton(0))) {
        // Just the right button captures the cursor; a left drag leaves it free and visible.
        Input::setCursorLocked(Input::getMouseButton(1));
        Input::setCursorVisible(!Input::getMouseButton(1));
        TouchMousePosition();
    }
}

void CameraControl::ReleaseCursorUnlessLooking() {
    if (!Input::getMouseButton(1)) {
        Input::setCursorVisible(true);
        Input::setCursorLocked(false);
    }
}

void CameraControl::Keyboard() {
    if (keyboardMove) {
        const float v = Input::getAxis("Vertical");
        // Written only for a pressed key, so idle keys do not overwrite a pinch or an on-screen
        // control.
        if (v != 0.0f) cameraDistance = v * 10.0f;
        const float hz = Input::getAxis("Horizontal"), dg = Input::getAxis("Diagonal");
        if (hz != 0.0f || dg != 0.0f) Move = Vec2(hz * MoveSpeed, dg * MoveSpeed);
    }
    const float wheel = Input::mouseScrollDelta().y;
    // The wheel over a control scrolls the control, not the view.
    if (wheelZoom != 0.0f && wheel != 0.0f && !UITouched::UIT) wheelMove_ += wheel * wheelZoom * MoveSpeed;
}

bool CameraControl::ZoomDolly(float forward) {
    zelvar::SceneObject* d = dolly.get();
    if (!d) return false;
    // The distance is stored as negative z. The lower bound keeps it off zero, which a multiplying
    // zoom could never leave when dollyMin is positive.
    const float now = std::max(dollyMin, -d->localPosition().z);
    // At the default rate a forward move of 1 m scales the distance by exp(-0.1), so 100 m becomes
    // about 90.5 m.
    const float next = zelvar::MathUtil::clamp(now * std::exp(-forward * dollyRate), dollyMin, dollyMax);
    d->setLocalPosition(Vec3(0.0f, 0.0f, -next));
    return true;
}

void CameraControl::UpdateRotation() {
    // Limiting the stored target, not just the result, means a drag past the limit leaves no
    // excess to undo.
    rotInput.x = zelvar::MathUtil::clamp(rotInput.x, -viewRange, viewRange);
    const zelvar::Quat target = zelvar::Quat::euler(rotInput.x, rotInput.y, 0.0f);
    // At the default smoothing a 0.02 s frame covers 0.2 of the way; frames of 0.1 s or longer
    // land on the target.
    const float t = zelvar::MathUtil::clamp01(zelvar::Time::deltaTime * rotSmoothing);
    object()->setLocalRotation(zelvar::Quat::lerp(object()->localRotation(), target, t));
    // Blending pitch and yaw together can bring in some roll, which is removed here.
    const Vec3 e = object()->localEulerAngles();
    object()->setLocalEulerAngles(Vec3(e.x, e.y, 0.0f));
}

} // namespace ZelvarG
