#pragma once
#include "engine/core/FrameLoop.h"

namespace zelvar {

/// Advances Input in the frame loop's input stage, with the frame's unscaled time, so input
/// smoothing keeps working while the game's time is scaled or paused.
class InputSystem : public FrameHook {
public:
    void pollInput() override;
};

} // namespace zelvar
