#pragma once
// Input events built by hand, for tests that queue them as a backend would.
#include "engine/input/Input.h"

namespace input_test {

inline zelvar::InputEvent key(zelvar::InputEvent::Type type, zelvar::KeyCode k) {
    zelvar::InputEvent e;
    e.type = type;
    e.key = k;
    return e;
}

inline zelvar::InputEvent finger(zelvar::InputEvent::Type type, int id, zelvar::Vec2 p) {
    zelvar::InputEvent e;
    e.type = type;
    e.fingerId = id;
    e.position = p;
    return e;
}

} // namespace input_test
