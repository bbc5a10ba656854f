#pragma once
#include "engine/input/KeyCode.h"
#include "engine/math/Vec2.h"

#include <string>

namespace zelvar {

enum class GamepadAxis { LeftX, LeftY, RightX, RightY, Count };

/// One raw input event as a backend reports it; Input applies the queue at the start of a frame.
struct InputEvent {
    enum class Type {
        KeyDown, KeyUp,
        MouseDown, MouseUp, MouseMove, Wheel,
        TouchDown, TouchMove, TouchUp, TouchCancel,
        Text,
        GamepadAxis,   ///< a stick position, before the dead zone
        VirtualAxis,   ///< sets a named axis as Input::setVirtualAxis does
        ReleaseAll,    ///< the window lost focus: every key and mouse button goes up
    };
    Type type = Type::KeyDown;
    KeyCode key = KeyCode::None;
    int button = 0;            ///< 0 left, 1 right, 2 middle
    int fingerId = 0;
    /// Screen pixels, origin at the bottom left (mouse and touch events).
    Vec2 position;
    /// When false the event keeps the pointer where it was (a touch lifted without a position).
    bool hasPosition = true;
    /// Raw pointer motion [px]; when hasDelta is false Input takes the change of position.
    Vec2 delta;
    bool hasDelta = false;
    Vec2 scroll;               ///< wheel steps, y positive away from the user
    std::string text;          ///< UTF-8 (Text), or the axis name (VirtualAxis)
    GamepadAxis axis = GamepadAxis::LeftX;
    float value = 0.0f;        ///< GamepadAxis and VirtualAxis, -1..1
};

} // namespace zelvar
