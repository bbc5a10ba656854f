/*
 * Eases the object's local scale towards targetScale each frame, beginning with the first entry of
 * the list. SetTargetScale only swaps the target, so the motion carries on from the current scale
 * and velocity.
 */
#include "shell/ScaleFunction.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/Smoothing.h"

namespace ZelvarG {

void ScaleFunction::start() {
    if (!Scale.empty()) targetScale = Scale[0];
}

void ScaleFunction::SetTargetScale(int s) {
    if (s >= 0 && size_t(s) < Scale.size()) targetScale = Scale[size_t(s)];
}

void ScaleFunction::update() {
    object()->setLocalScale(
        zelvar::Smoothing::smoothDamp(object()->localScale(), targetScale, velocity_, time, zelvar::Time::deltaTime));
}

} // namespace ZelvarG
