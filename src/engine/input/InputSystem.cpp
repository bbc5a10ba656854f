/*
 * Hands the frame's unscaled time to Input, which applies the queued events.
 */
#include "engine/input/InputSystem.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace zelvar {

void InputSystem::pollInput() { Input::beginFrame(Time::unscaledDeltaTime); }

} // namespace zelvar
