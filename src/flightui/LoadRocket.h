#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"

#include <vector>

namespace zelvar {
class SceneObject;
}

namespace ZelvarG {

/// The flight screen's controller on "Spacecrafts": throttle to engine power, staging, rocket
/// and map views, the camera target, attitude input for the command parts, camera shake and the
/// explosion, splash and sonic-boom effects the flight bodies ask for.
class LoadRocket : public zelvar::Component {
public:
    enum class ViewModes { Rocket = 0, Map = 1 };

    static inline ViewModes ViewMode = ViewModes::Rocket;
    /// Engine power command, 0 to 0.1 (the throttle position divided by 10).
    static inline float ThrottlePower = 0.0f;

    /// Effect templates (prefab-library objects), instantiated by the spawn operations.
    zelvar::Ref<zelvar::SceneObject> Explosion;
    zelvar::Ref<zelvar::SceneObject> Splash;
    zelvar::Ref<zelvar::SceneObject> SonicBoom;

    /// Attitude command for the command parts: the stick's x and y.
    zelvar::Vec2 JoystickGyro;
    /// Yaw command for the command parts.
    float YawGyro = 0.0f;
    /// The command parts hold the craft along (or against) its velocity.
    bool PointingRocket = false;
    bool PointingRocketDirection = true;

    /// `velocity` [m/s] and `mass` [kg] are not used.
    void SpawnExplosion(zelvar::Vec3 pos, float velocity, float mass);
    void SpawnSplash(zelvar::Vec3 pos, zelvar::Vec3 rot, float mass);
    void SpawnSonicBoom(zelvar::Vec3 pos, zelvar::Vec3 rot, float mass);

    static void resetStatics() {
        ViewMode = ViewModes::Rocket;
        ThrottlePower = 0.0f;
    }
};

} // namespace ZelvarG
