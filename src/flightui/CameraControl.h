#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vec2.h"

namespace zelvar {
class SceneObject;
}

namespace ZelvarG {

/// The input scheme the flight cameras share: look by one finger, a look stick or the mouse,
/// pinch to zoom and pan with two fingers, keyboard movement, and a smoothed turn toward the
/// target pitch and yaw.
class CameraControl : public zelvar::Component {
public:
    /// Rate of the rotation smoothing [1/s].
    float rotSmoothing = 10.0f;
    /// Rotation per unit of input [deg].
    float rotSpeed = 180.0f;
    /// Zoom per screen height of pinch.
    float PinchValue = 200.0f;
    /// Speed factor for keyboard movement and zoom.
    float MoveSpeed = 1.0f;
    /// Speed factor for two-finger panning.
    float TouchMoveSpeed = 200.0f;
    /// Sideways (x) and upward (y) speed requested for this frame.
    zelvar::Vec2 Move;
    /// Target pitch (x) and yaw (y) [deg].
    zelvar::Vec2 rotInput;
    /// Forward speed (zoom) requested for this frame.
    float cameraDistance = -10.0f;
    /// Start angles [deg].
    float xAngle = 0.0f;
    float yAngle = 0.0f;
    /// Pitch limit [deg].
    float viewRange = 80.0f;
    /// The movement keys move this camera; off where the same keys fly the craft.
    bool keyboardMove = true;
    /// Zoom per mouse-wheel step (0: the wheel does nothing).
    float wheelZoom = 0.0f;
    /// A left-button drag over the scene turns the camera too (mouse players expect it).
    bool leftDragLook = false;
    /// When set: the camera set back from this one along -z; zoom then changes its distance
    /// (by a factor, so one control spans a planet and the whole system) instead of moving.
    zelvar::Ref<zelvar::SceneObject> dolly;
    float dollyMin = 5.0f;    ///< [m]
    float dollyMax = 2000.0f; ///< [m]
    /// Relative change of the dolly distance per metre of forward zoom.
    float dollyRate = 0.1f;

    /// Bound to on-screen controls.
    void Zoom(float increment) { cameraDistance = increment; }
    void Elevate(zelvar::Vec2 e) { Move = e; }
    void HandleRotationInput(zelvar::Vec2 mouseInput);
    zelvar::Vec2 CameraRotationLock(zelvar::Vec2 tr) const;

protected:
    /// No control is touched and the game is not paused.
    static bool sceneInputAllowed();
    void Touch();
    void TouchMousePosition();
    void Pinch();
    void UpdateRotation();
    /// The movement keys and the wheel.
    void Keyboard();
    /// One look source of this frame (touch, stick, pinch or mouse); pinch only when allowed.
    void PointerInput(bool pinchAllowed);
    static void ReleaseCursorUnlessLooking();
    /// Zooms the dolly by a forward move of `forward` [m]; false when there is no dolly.
    bool ZoomDolly(float forward);
    /// Forward distance the wheel asks for this frame (a step, not a speed) [m].
    float wheelMove_ = 0.0f;
};

} // namespace ZelvarG
