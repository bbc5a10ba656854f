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
    if (zelvar::SceneObject* pivot = self->parent()) {
        const Vec3 step = (self->up() * Move.y + self->right() * Move.x + self->forward() * cameraDistance * MoveSpeed / 10.0f) *
                              zelvar::Time::deltaTime +
                          self->forward() * wheelMove_;
        pivot->setPosition(pivot->position() + step);
    }
    cameraDistance = 0.0f;
    Move = {};
    wheelMove_ = 0.0f;
}

} // namespace ZelvarG
