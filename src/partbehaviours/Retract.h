#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/platform/JsonRecord.h"

namespace zelvar {
class SceneObject;
}

namespace ZelvarG {

class VABMode;

/// Landing legs (two hinged members) that swing out on activation and back in on the next,
/// smoothly and the short way round.
class Retract : public zelvar::Component {
public:
    ~Retract() override;

    zelvar::Ref<VABMode> vab;
    bool opened = false;
    float extendAngle1 = -20.0f; ///< [deg]
    float extendAngle2 = -20.0f; ///< [deg]
    float normalAngle1 = 0.0f;   ///< [deg]
    float normalAngle2 = 0.0f;   ///< [deg]
    /// Smoothing time of the motion [s].
    float time = 1.0f;
    float targetAngle1 = 0.0f, targetAngle2 = 0.0f;
    /// Angular speeds of the smoothing [deg/s].
    float refAngle1 = 0.0f, refAngle2 = 0.0f;
    float currentAngle1 = 0.0f, currentAngle2 = 0.0f;
    zelvar::Ref<zelvar::SceneObject> RetractObject1;
    zelvar::Ref<zelvar::SceneObject> RetractObject2;

    void OpenPart();
    void RetractPart();

    void awake() override;
    void update() override;

    ZELVAR_FIELDS(extendAngle1, extendAngle2, normalAngle1, normalAngle2, time)
};

} // namespace ZelvarG
