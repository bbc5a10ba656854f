/*
 * Gathers pointer, stick and keyboard input into shared movement fields, then turns the camera,
 * moves it and clears those fields. Rotation comes before movement because the move follows the
 * camera's own axes.
 */
#include "flightui/ZelvarFreeCamera.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/MathUtil.h"
#include "engine/math/Quat.h"

namespace ZelvarG {

using zelvar::Input;
using zelvar::Vec2;
using zelvar::Vec3;

void ZelvarFreeCamera::start() {
    object()->setLocalRotation(zelvar::Quat::euler(yAngle, xAngle, 0.0f));
    rotInput = {yAngle, xAngle};
}

void ZelvarFreeCamera::update() {
    zelvar::SceneObject* self = object();
    if (Input::getMouseButtonDown(0)) initialPointerPos = Input::mousePosition();

    if (zelvar::SceneObject* dolly = self->child(0); dolly && dolly->localPosition().z != 0.0f) {
        // Moves the child's forward offset into the camera itself, then zeroes it, so the offset
        // is not applied again on the next update.
        self->setLocalPosition(self->localPosition() + self->localRotation() * Vec3(0, 0, dolly->localPosition().z));
        dolly->setLocalPosition(Vec3::zero());
        rotInput = {0.0f, zelvar::MathUtil::wrap360(self->eulerAngles().y)};
    }
    const bool stick = CameraJoystick && CameraJoystick->activeInHierarchy();
    if (sceneInputAllowed()) PointerInput(!stick);
    ReleaseCursorUnlessLooking();
    if (stick) {
        // The stick assigns its values, replacing what the fields held, so it must run before
        // Keyboard(). At scale 1, a knob offset of 50 gives 10.
        const Vec3 knob = CameraJoystick->child(0) ? CameraJoystick->child(0)->localPosition() : Vec3::zero();
        const Vec3 sc = CameraJoystick->localScale();
        Move.x = sc.x != 0.0f ? knob.x * 2.0f / (sc.x * 10.0f) : 0.0f;
        Move.y = joystickupdown * 5.0f;
        cameraDistance = sc.y != 0.0f ? knob.y * 2.0f / (sc.y * 10.0f) : 0.0f;
    }
    Keyboard();
    // A tap does not move the camera.
    if (Vec2::distance(Input::mousePosition(), initialPointerPos) < 8.0f) {
        // Dropped here so that wheel travel does not pile up and jump later.
        wheelMove_ = 0.0f;
        return;
    }
    UpdateRotation();
    // Move and cameraDistance are speeds scaled by frame time; wheelMove_ is a distance and is
    // added whole.
    Vec3 p = self->localPosition() +
             (self->up() * Move.y + self->right() * Move.x + self->forward() * cameraDistance) * zelvar::Time::deltaTime +
             self->forward() * wheelMove_;
    p.x = zelvar::MathUtil::clamp(p.x, -maxDistance, maxDistance);
    p.z = zelvar::MathUtil::clamp(p.z, -maxDistance, maxDistance);
    p.y = zelvar::MathUtil::clamp(p.y, 0.5f, 2.0f * maxDistance);
    self->setLocalPosition(p);
    cameraDistance = 0.0f;
    Move = {};
    wheelMove_ = 0.0f;
}

} // namespace ZelvarG
