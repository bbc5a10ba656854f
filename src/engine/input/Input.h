#pragma once
#include "engine/input/InputBackend.h"
#include "engine/input/InputEvent.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"
#include "engine/math/Vec2.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zelvar {

/// The game's view of the player's input during the current frame.
///
/// Backends queue raw events at any time; beginFrame() (run by InputSystem in the frame loop's
/// input stage) applies them, so the state below is constant for the whole frame. A key, button
/// or finger changes state at most once per frame: an event that would undo a change made in the
/// same frame waits for the next one, so a press and release between two frames is still seen
/// as one frame down and one frame up.
///
/// Named axes: "Horizontal" (A/D, left/right arrows, gamepad left stick x), "Vertical" (W/S,
/// up/down arrows, left stick y), "Diagonal" (R/F), "JoystickSHX"/"JoystickSHY" (right stick),
/// "Mouse X"/"Mouse Y" (raw pointer motion × kMouseAxisScale), plus any axis set in code with
/// setVirtualAxis. Where several sources feed one axis the largest magnitude wins.
/// Named buttons: "Fire1" (left Ctrl, left mouse), "Fire2" (left Alt, right mouse),
/// "Fire3" (left Shift, middle mouse), "Jump" (Space), "Submit" (Return, keypad Enter), "Cancel" (Escape).
class Input {
public:
    static constexpr float kMouseAxisScale = 0.1f;    ///< axis units per pixel of motion
    /// A key held for less than kAxisFineTime moves its axis only to ±kAxisFine, so a short
    /// press is a fine correction; held longer, the axis rises on to ±1.
    static constexpr float kAxisFine = 0.2f;
    static constexpr float kAxisFineTime = 3.0f;      ///< [s]
    static constexpr float kAxisSensitivity = 3.0f;   ///< keyboard axes rise toward their target [1/s]
    static constexpr float kAxisGravity = 3.0f;       ///< and fall back to 0 [1/s]
    static constexpr float kGamepadDeadZone = 0.19f;  ///< stick travel ignored, the rest rescaled to 0..1

    /// On a touch screen the first finger also drives mouse button 0 and the mouse position,
    /// so code that reads the mouse works with touches.
    static inline bool simulateMouseWithTouches = true;

    // --- touches -----------------------------------------------------------------------
    /// Fingers of this frame, including those lifted in this frame (phase Ended or Canceled).
    static int touchCount();
    /// Touches in the order they began; a default Touch (fingerId -1) when out of range.
    static Touch getTouch(int index);

    // --- mouse (0 left, 1 right, 2 middle) -----------------------------------------------
    static bool getMouseButton(int button);
    static bool getMouseButtonDown(int button);
    static bool getMouseButtonUp(int button);
    /// Screen pixels, origin at the bottom left.
    static Vec2 mousePosition();
    /// Wheel steps this frame, y positive when scrolled up.
    static Vec2 mouseScrollDelta();
    /// Raw pointer motion this frame [px], y up; keeps counting while the cursor is locked.
    static Vec2 mouseDelta();

    // --- keys ----------------------------------------------------------------------------
    static bool getKey(KeyCode key);
    static bool getKeyDown(KeyCode key);
    static bool getKeyUp(KeyCode key);
    static bool anyKey();
    static bool anyKeyDown();

    // --- axes and buttons ----------------------------------------------------------------
    /// Smoothed keyboard value (toward ±kAxisFine, after kAxisFineTime toward ±1, at
    /// kAxisSensitivity; back at kAxisGravity), -1..1.
    static float getAxis(std::string_view name);
    /// Unsmoothed: -1, 0 or 1 from keys; the stick after the dead zone; the virtual value.
    static float getAxisRaw(std::string_view name);
    /// Sets an axis from code (an on-screen joystick); the value stays until set again.
    static void setVirtualAxis(std::string_view name, float value);
    static bool getButton(std::string_view name);
    static bool getButtonDown(std::string_view name);
    static bool getButtonUp(std::string_view name);

    // --- text ----------------------------------------------------------------------------
    /// UTF-8 typed this frame; Backspace adds '\b' and Return '\n', in the order typed.
    static const std::string& inputString();
    /// Asks the platform for typed text (an on-screen keyboard on phones).
    static void setTextInputActive(bool active);
    static bool textInputActive();

    // --- cursor --------------------------------------------------------------------------
    /// A locked cursor is hidden and held in the window; mouseDelta keeps reporting motion.
    static void setCursorLocked(bool locked);
    static bool cursorLocked();
    static void setCursorVisible(bool visible);
    static bool cursorVisible();

    // --- backend and frame -----------------------------------------------------------------
    /// Replaces the backend (nullptr: none); pending events are kept.
    static void setBackend(std::unique_ptr<InputBackend> backend);
    static InputBackend* backend();
    static void queueEvent(InputEvent event);
    /// Starts a frame: lets the backend queue its events, then applies the queue [s].
    static void beginFrame(float frameTime);
    /// Frames begun since the last reset.
    static int64_t frameIndex();
    /// Clears all state and drops the backend (tests).
    static void resetStatics();
};

} // namespace zelvar
