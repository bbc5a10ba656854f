#include "flightui/YawButton.h"

#include "partbehaviours/RocketGiro.h"

namespace ZelvarG {

void YawButton::onPointerDown(zelvar::PointerEvent&) {
    held_ = true;
    RocketGiro::yaw = direction;
}

void YawButton::onPointerUp(zelvar::PointerEvent&) {
    held_ = false;
    if (RocketGiro::yaw == direction) RocketGiro::yaw = 0;
}

void YawButton::onDisable() {
    // A button hidden while held must not leave the craft rolling.
    if (held_ && RocketGiro::yaw == direction) RocketGiro::yaw = 0;
    held_ = false;
}

} // namespace ZelvarG
