/*
 * Turns the camera itself and moves its parent, the pivot. update calls UpdateRotation before it
 * reads the camera's axes, so the step follows the new view.
 */
#include "flightui/ZelvarPlayerCamera.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/Quat.h"

namespace ZelvarG {

using zelvar::Vec3;

void ZelvarPlayerCamera::awake() {
    object()->setLocalRotation(zelvar::Quat::euler(yAngle, xAngle, 0.0f));
    rotInput = {yAngle, xAngle};
}

void ZelvarPlayerCamera::update() {
    if (sceneInputAllowed()) PointerInput(true);
    ReleaseCursorUnlessLooking();
    Keyboard();
    UpdateRotation();
    zelvar::SceneObject* self = object();
    const float dt = zelvar::Time::deltaTime;
    const float forward = cameraDistance * MoveSpeed / 10.0f * dt + wheelMove_;
    const bool dollied = ZoomDolly(forward);
    if (zelvar::SceneObject* pivot = self->parent()) {
        Vec3 step = (self->up() * Move.y + self->right() * Move.x) * dt;
        if (!dollied) step += self->forward() * forward;
        pivot->setPosition(pivot->position() + step);
    }
    // Cleared every frame, even without a parent, so that an input moves the pivot just once.
    cameraDistance = 0.0f;
    Move = {};
    wheelMove_ = 0.0f;
}

} // namespace ZelvarG
