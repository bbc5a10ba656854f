/*
 * Pointer events set only the targets, a size and a lid angle, and update() eases the scale and
 * the lid toward them frame by frame. Leaving the can and releasing on it both end in
 * CheckStatus(), which deletes the core's selected object, plays the parent's sound and hides the
 * can. onEnable() resets the pose at once, without easing, when the can is shown again.
 */
#include "assembly/TrashCanRAU.h"

#include "assembly/RAUCore.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/PointerOverInterface.h"
#include "engine/math/Smoothing.h"

namespace ZelvarG {

using zelvar::Input;
using zelvar::PointerOverInterface;
using zelvar::Vec3;

void TrashCanRAU::SwipeDirection(bool y) {
    targetSize = y ? pressedSize : defaultSize;
    targetZAngle = y ? pressedZAngle : defaultZAngle;
}

void TrashCanRAU::CheckStatus() {
    if (!PointerOverInterface::isOver(-1, Input::mousePosition())) return;
    // With a touch present the first finger must itself be over the interface too; without one the
    // mouse test above decides alone.
    if (Input::touchCount() > 0) {
        const zelvar::Touch t = Input::getTouch(0);
        if (!PointerOverInterface::isOver(t.fingerId, t.position)) return;
    }
    if (zelvar::SceneObject* o = scene()->find("RAUCore"))
        if (auto* core = o->getComponent<RAUCore>()) core->DestroySelectedObject();
    if (zelvar::SceneObject* p = object()->parent())
        if (auto* sound = p->getComponent<zelvar::AudioSource>()) sound->play();
    SwipeDirection(false);
    object()->setActive(false);
}

void TrashCanRAU::onPointerEnter(zelvar::PointerEvent&) { SwipeDirection(true); }

void TrashCanRAU::onPointerExit(zelvar::PointerEvent&) {
    SwipeDirection(false);
    CheckStatus();
}

void TrashCanRAU::onPointerUp(zelvar::PointerEvent&) { CheckStatus(); }

void TrashCanRAU::onEnable() {
    if (ScaleTransform) ScaleTransform->setLocalScale({1, 1, 1});
    if (TrashTamp) TrashTamp->setLocalEulerAngles(Vec3::zero());
    SwipeDirection(false);
}

void TrashCanRAU::update() {
    const float dt = zelvar::Time::deltaTime;
    if (ScaleTransform) {
        const Vec3 target{targetSize, targetSize, 1.0f};
        // `velocity` carries the damping speed from frame to frame, so a target that changes
        // midway bends the motion instead of restarting it.
        ScaleTransform->setLocalScale(zelvar::Smoothing::smoothDamp(ScaleTransform->localScale(), target, velocity, time, dt));
    }
    if (TrashTamp) {
        const Vec3 e = TrashTamp->localEulerAngles();
        // Euler angles read back in [0, 360): take the lid's angle the short way round to its target.
        const float z = zelvar::Smoothing::smoothDampAngle(e.z, targetZAngle, yVelocity, time, dt);
        TrashTamp->setLocalEulerAngles({e.x, e.y, z});
    }
}

} // namespace ZelvarG
