#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vec3.h"

namespace zelvar {
class SceneObject;
}

namespace ZelvarG {

/// Shakes a camera by turning it toward random small angles; the flight controller sets the
/// size from engine power and aerodynamic load.
class CameraShake : public zelvar::Component {
public:
    /// The shaken camera object; by default this component's own.
    zelvar::Ref<zelvar::SceneObject> camTransform;
    /// Smoothing time and interval between targets [s].
    float shakeDuration = 0.05f;
    /// Shake size [deg].
    float shakeAmount = 0.0f;
    /// The camera's local Euler angles when enabled [deg].
    zelvar::Vec3 originalPos;
    zelvar::Vec3 targetRot;
    zelvar::Vec3 currentRot;
    float xRot = 0.0f;
    float yRot = 0.0f;
    /// [s]; never reset.
    float timeElapsed = 0.0f;

    void awake() override;
    void onEnable() override;
    void update() override;
};

} // namespace ZelvarG
