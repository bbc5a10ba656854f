/*
 * Eases an object's scale, and on request its turn about z, towards targets that pointer events
 * set. The handlers only choose targets through SwipeDirection; update moves the object a little
 * closer each frame. ScaleWhenHover decides whether press and release or enter and exit count,
 * never both.
 */
#include "shell/UIScaleSmooth.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/Smoothing.h"

namespace ZelvarG {

using zelvar::Smoothing;
using zelvar::Vec3;

zelvar::SceneObject* UIScaleSmooth::target() const {
    // Set but since destroyed: nothing to scale (the object itself only stands in when unset).
    return ScaleTransform.slotIndex() != 0 ? ScaleTransform.get() : object();
}

void UIScaleSmooth::SwipeDirection(bool y) {
    targetSize = y ? pressedSize : defaultSize;
    targetRot = y ? 180.0f : 0.0f;
}

void UIScaleSmooth::onPointerDown(zelvar::PointerEvent&) {
    if (!ScaleWhenHover) SwipeDirection(true);
}

void UIScaleSmooth::onPointerUp(zelvar::PointerEvent&) {
    if (!ScaleWhenHover) SwipeDirection(false);
}

void UIScaleSmooth::onPointerEnter(zelvar::PointerEvent&) {
    if (ScaleWhenHover) SwipeDirection(true);
}

void UIScaleSmooth::onPointerExit(zelvar::PointerEvent&) {
    if (ScaleWhenHover) SwipeDirection(false);
}

// Hover mode drops back to the resting targets here, so a button hidden under the pointer does not
// come back with the pressed ones.
void UIScaleSmooth::onDisable() {
    if (ScaleWhenHover) SwipeDirection(false);
}

void UIScaleSmooth::update() {
    zelvar::SceneObject* t = target();
    if (!t) return;
    // scaleVelocity_ carries the motion from frame to frame, so a target changed midway bends the
    // movement without a jolt.
    t->setLocalScale(Smoothing::smoothDamp(t->localScale(), Vec3{targetSize, targetSize, 1.0f}, scaleVelocity_, time,
                                           zelvar::Time::deltaTime));
    if (Rotate) {
        // A plain number: from 180 back to 0 it turns back the way it came.
        const float angle = Smoothing::smoothDamp(t->localEulerAngles().z, targetRot, rotVelocity_, time,
                                                  zelvar::Time::deltaTime);
        t->setLocalEulerAngles({0, 0, angle});
    }
}

} // namespace ZelvarG
