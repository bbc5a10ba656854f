#include "flightui/YawButton.h"

#include "flightui/LoadRocket.h"

namespace ZelvarG {

void YawButton::onPointerDown(zelvar::PointerEvent&) {
    held_ = true;
    LoadRocket::yawCommand = direction;
}

void YawButton::onPointerUp(zelvar::PointerEvent&) {
    held_ = false;
    if (LoadRocket::yawCommand == direction) LoadRocket::yawCommand = 0;
}

void YawButton::onDisable() {
    // A button hidden while held must not leave the craft rolling.
    if (held_ && LoadRocket::yawCommand == direction) LoadRocket::yawCommand = 0;
    held_ = false;
}

} // namespace ZelvarG
