/*
 * Glides the object's local position towards x = 0, y = 0 and z = tp, one damped step per frame.
 * SwipeDirection only changes the target, so a switch midway carries on from the current position
 * and velocity.
 */
#include "shell/CoolCameraWhoosh.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/Smoothing.h"

namespace ZelvarG {

void CoolCameraWhoosh::SwipeDirection(bool y) {
    yes = y;
    tp = y ? -6.0f : -4.0f;
    cp = object()->localPosition().x;
}

void CoolCameraWhoosh::update() {
    object()->setLocalPosition(zelvar::Smoothing::smoothDamp(object()->localPosition(), zelvar::Vec3{0, 0, tp},
                                                             velocity_, time, zelvar::Time::deltaTime));
}

} // namespace ZelvarG
