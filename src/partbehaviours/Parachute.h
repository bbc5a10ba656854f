#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/platform/JsonRecord.h"

namespace zelvar {
class SceneObject;
}

namespace ZelvarG {

class VABMode;

/// A parachute: deploys on activation, raises the part's drag coefficient, keeps the canopy
/// against the direction of motion, and is cut on a second activation or when the speed leaves
/// its working range (below 1 or above 400 m/s). A cut parachute stays cut.
class Parachute : public zelvar::Component {
public:
    ~Parachute() override;

    bool ParachuteDeployed = false;
    /// The closed hatch, hidden on deployment.
    zelvar::Ref<zelvar::SceneObject> phatch;
    /// The canopy: shown on deployment, destroyed when cut.
    zelvar::Ref<zelvar::SceneObject> ParachuteCloth;
    /// Shown where the canopy is cut.
    zelvar::Ref<zelvar::SceneObject> DestroyParticles;
    zelvar::Ref<VABMode> vab;
    float afterDeploymentDragCoefficient = 40.0f;
    float beforeDeploymentDragCoefficient = 0.0f;

    void DeployParachute();
    void ParachuteDirection();
    void DestroyParachute();
    /// Deployed and the canopy still there: the open canopy meets the flow.
    bool canopyOut() const;
    /// Canopies out in the whole game; the air looks for parachutes only while there are some.
    static inline int openCanopies = 0;
    static void resetStatics() { openCanopies = 0; }

    void onDestroy() override;

    void start() override;
    void update() override;

    ZELVAR_FIELDS(afterDeploymentDragCoefficient)
};

} // namespace ZelvarG
