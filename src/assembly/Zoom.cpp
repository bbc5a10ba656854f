/*
 * Sends `direction` to Change() again each frame while the button is held.
 */
#include "assembly/Zoom.h"

#include "assembly/VABCameraFunctions.h"

namespace ZelvarG {

void Zoom::update() {
    if (ispressed && vab) vab->Change(direction);
}

} // namespace ZelvarG
