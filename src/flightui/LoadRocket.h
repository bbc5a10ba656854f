#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"

#include <memory>
#include <string>
#include <vector>

namespace zelvar {
class SceneObject;
class Texture;
namespace ui {
class Slider;
class Text;
class Toggle;
} // namespace ui
} // namespace zelvar

namespace ZelvarG {

class HandleInput;
class PartGravity;

/// The flight screen's controller on "Spacecrafts": throttle to engine power, staging, rocket
/// and map views, the camera target, attitude input for the command parts, camera shake, the
/// telemetry and fuel gauge, and the explosion, splash and sonic-boom effects the flight bodies
/// ask for.
class LoadRocket : public zelvar::Component {
public:
    enum class ViewModes { Rocket = 0, Map = 1 };

    /// Throttle position, 0 to 1.
    zelvar::Ref<zelvar::ui::Slider> Throttle;
    /// Engine master switch; off means zero power.
    zelvar::Ref<zelvar::ui::Toggle> ThrottleOnOff;
    static inline ViewModes ViewMode = ViewModes::Rocket;
    /// The fuel gauge: child 0 a fill image, child 1 a text.
    zelvar::Ref<zelvar::SceneObject> FuelInd;
    zelvar::Ref<zelvar::ui::Text> Speed;
    /// The altitude value; its parent's child 1 is the unit text.
    zelvar::Ref<zelvar::ui::Text> Altitude;
    /// The nose's angle above the horizon.
    zelvar::Ref<zelvar::ui::Text> Pitch;
    /// Child 0 periapsis box, child 1 trajectory-icon box, child 2 apoapsis box.
    zelvar::Ref<zelvar::SceneObject> OrbitStats;
    std::shared_ptr<zelvar::Texture> SuborbitalIcon, OrbitIcon, EscapeIcon, LandedIcon;
    /// The map view's apsis markers; shown only in the map view.
    zelvar::Ref<zelvar::SceneObject> Zelvar_OrbitalUIElements;
    /// Effect templates (prefab-library objects), instantiated by the spawn operations.
    zelvar::Ref<zelvar::SceneObject> Explosion;
    zelvar::Ref<zelvar::SceneObject> Splash;
    zelvar::Ref<zelvar::SceneObject> SonicBoom;
    /// Engine power command, 0 to 0.1 (the throttle position divided by 10).
    static inline float ThrottlePower = 0.0f;
    /// Attitude guides around the focused craft: child 0 the stick's x, child 1 its y.
    zelvar::Ref<zelvar::SceneObject> RotationGuides;
    /// The staging button: child 1 an image, child 2 a text.
    zelvar::Ref<zelvar::SceneObject> StageUI;
    /// The parts the next staging activates.
    std::vector<zelvar::Ref<zelvar::SceneObject>> stageParts;
    /// The attitude joystick; its Torque is the stick deflection.
    zelvar::Ref<HandleInput> RocketJoystick;
    /// Attitude command for the command parts: the stick's x and y.
    zelvar::Vec2 JoystickGyro;
    /// Yaw command for the command parts.
    float YawGyro = 0.0f;
    /// The command parts hold the craft along (or against) its velocity.
    bool PointingRocket = false;
    bool PointingRocketDirection = true;
    /// With PointingRocket: hold the nose on the next maneuver node's burn instead.
    bool PointingManeuver = false;
    /// The planets' map copies; active only in the map view.
    zelvar::Ref<zelvar::SceneObject> MapPlanets;
    /// The flight camera; active only in the rocket view.
    zelvar::Ref<zelvar::SceneObject> NormalCamera;

    /// Stagings so far in this flight.
    int stagesFired = 0;

    /// The staging button.
    void StageRocket();
    /// The map button.
    void ChangeViewMode();
    /// Holds the nose on the direction of motion (true) or against it (false).
    void PointRocket(bool direction);
    /// Holds the nose on the next maneuver node's burn direction; nothing without a node.
    void PointManeuver();
    void FindNextStage();

    /// `velocity` [m/s] and `mass` [kg] are not used.
    void SpawnExplosion(zelvar::Vec3 pos, float velocity, float mass);
    void SpawnSplash(zelvar::Vec3 pos, zelvar::Vec3 rot, float mass);
    void SpawnSonicBoom(zelvar::Vec3 pos, zelvar::Vec3 rot, float mass);

    /// The shake level after one frame: an exponential approach toward s clamped to 0..1.
    static float ShakeStep(float shakeAmount, float s);
    /// Engine power from the throttle position and the master switch.
    static float PowerFromThrottle(float position, bool on) { return on ? position / 10.0f : 0.0f; }

    void start() override;
    void update() override;
    void fixedUpdate() override;

    static void resetStatics() {
        ViewMode = ViewModes::Rocket;
        ThrottlePower = 0.0f;
    }

private:
    void underwaterOverlay();
    void attitudeInput(zelvar::SceneObject* craft, PartGravity* g);
    void cameraShake(zelvar::SceneObject* craft, PartGravity* g);
    void placeTarget(zelvar::SceneObject& craft, PartGravity& g);
    void fuelGauge(zelvar::SceneObject& craft);
    void keyboard();
    void telemetry();
    void applyViewMode();
    /// The focused craft the stage list was made for.
    zelvar::Ref<zelvar::SceneObject> stagedCraft_;
};

} // namespace ZelvarG
