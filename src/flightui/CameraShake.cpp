/*
 * Eases the camera's local angles toward random targets while shakeDuration is positive, and
 * otherwise puts back the angles stored by onEnable.
 */
#include "flightui/CameraShake.h"

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/Smoothing.h"

namespace ZelvarG {

using zelvar::Vec3;

void CameraShake::awake() {
    if (!camTransform) camTransform = object()->ref();
}

void CameraShake::onEnable() {
    if (!camTransform) camTransform = object()->ref();
    // Taken on each enabling, so the rest pose is whatever the camera has at that moment.
    originalPos = camTransform->localEulerAngles();
}

void CameraShake::update() {
    zelvar::SceneObject* cam = camTransform.get();
    if (!cam) return;
    const float dt = zelvar::Time::deltaTime;
    if (shakeDuration > 0.0f) {
        // xRot and yRot carry the damping speed from frame to frame; resetting them would make the
        // motion jerk.
        currentRot.x = zelvar::Smoothing::smoothDamp(currentRot.x, targetRot.x, xRot, shakeDuration, dt);
        currentRot.y = zelvar::Smoothing::smoothDamp(currentRot.y, targetRot.y, yRot, shakeDuration, dt);
        currentRot.z = 0.0f;
        cam->setLocalEulerAngles(currentRot);
    } else {
        cam->setLocalEulerAngles(originalPos);
    }
    if (timeElapsed > shakeDuration) {
        auto pick = [] { return float(zelvar::Random::rangeInt(-1, 1)); }; // -1 or 0
        targetRot = Vec3(shakeAmount * pick(), shakeAmount * pick(), 0.0f);
    }
    timeElapsed += dt;
}

} // namespace ZelvarG
