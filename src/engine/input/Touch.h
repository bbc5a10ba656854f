#pragma once
#include "engine/math/Vec2.h"

namespace zelvar {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

/// One finger on the screen during the current frame.
struct Touch {
    /// Small id, stable while the finger stays down; ids are reused after release. -1: no such touch.
    int fingerId = -1;
    /// Screen pixels, origin at the bottom left.
    Vec2 position;
    /// Movement since the previous frame [px]; zero in the frame the touch began.
    Vec2 deltaPosition;
    TouchPhase phase = TouchPhase::Canceled;
};

} // namespace zelvar
