#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"

#include <cstdint>

namespace ZelvarG {

class RAUCore;

/// The assembly building's orbiting camera rig: the main camera hangs on this node at a
/// distance behind it. One finger, the gamepad's right stick or the right mouse button turn
/// it; two fingers or the wheel zoom; pinching vertically or Shift + wheel raise and lower it.
/// It holds still while a part is being placed or a pipe drawn.
class TouchCamera : public zelvar::Component {
public:
    /// Interpolation factor of the rotation toward its target [1/s].
    float rotSmoothing = 8.0f;
    /// Gain of the rotation input [deg per screen width, or per 100 axis units].
    float rotSpeed = 250.0f;
    /// The camera node, a child of the rig; its local z is minus the viewing distance.
    zelvar::Ref<zelvar::SceneObject> Camera;
    float zoomOutMin = 1.0f;    ///< [m]
    float zoomOutMax = 1000.0f; ///< [m]
    /// Gain of the pinch zoom.
    float PinchValue = 1.0f;
    /// Gain of the height input.
    float ElevateSpeed = 1.0f;
    /// Damping of the height speed.
    float ElevateDecreaseValue = 1.0f;
    float MaxElevate = 0.0f; ///< [m]
    /// Lowest rig height [m]; height control is off when both limits are 0.
    float MinElevate = 0.0f;
    /// Layers the distance check ignores.
    uint32_t AvoidLayer = 0;
    /// Current height speed [1/s, scaled by the viewing distance].
    float ElevateNow = 0.0f;
    float currentvelocity = 0.0f;
    /// Target pitch (x) and yaw (y) of the rig [deg].
    zelvar::Vec2 rotInput;
    zelvar::Vec3 FirstPoint, SecondPoint;
    /// The wanted local z of the camera (negative) [m].
    float cameraDistance = -20.0f;
    float xAngle = 0.0f, yAngle = 0.0f;
    float xAngleTemp = 0.0f, yAngleTemp = 0.0f;
    /// The target pitch stays within ±viewRange [deg].
    float viewRange = 80.0f;
    zelvar::Vec2 rv;
    float Multiplier = 1.0f;
    /// Mouse position when a press began off the interface [px].
    zelvar::Vec2 initialPointerPos;

    void start() override;
    void update() override;

    /// Moves the wanted distance by a fraction of the current one; positive comes closer.
    void Zoom(float increment);
    /// Height input from an interface control.
    void Elevate(float e);
    /// How far the camera may stand behind the rig before it meets something [m].
    float CameraMaxDistance() const;

private:
    /// Where the pointer was in the last frame of a right-button turn [px], so a pointer that
    /// reports positions but no motion (a tablet, a remote desktop) turns the camera too.
    zelvar::Vec2 turnPointer_;
    bool turnPointerKnown_ = false;
    /// The assembly core as last found; searched for again only once it is gone or inactive.
    mutable zelvar::Ref<RAUCore> core_;
    RAUCore* core() const;
    bool holdStill() const;
    void turn(float a, float b);
    void pinch();
};

} // namespace ZelvarG
