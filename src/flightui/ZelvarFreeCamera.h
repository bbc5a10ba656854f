#pragma once
#include "engine/core/Ref.h"
#include "flightui/CameraControl.h"

namespace zelvar {
class SceneObject;
}

namespace ZelvarG {

/// A camera that turns in place and moves itself inside a box around its parent's origin.
class ZelvarFreeCamera : public CameraControl {
public:
    /// Half-size of the box the camera may move in [m].
    float maxDistance = 25.0f;
    /// An on-screen movement joystick (child 0 is the knob).
    zelvar::Ref<zelvar::SceneObject> CameraJoystick;
    /// Pointer position when the primary button last went down [px].
    zelvar::Vec2 initialPointerPos;
    /// Vertical movement command from the up/down buttons.
    float joystickupdown = 0.0f;

    void CameraUpDown(float fl) { joystickupdown = fl; }

    void start() override;
    void update() override;
};

} // namespace ZelvarG
