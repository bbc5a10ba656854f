#pragma once
#include "flightui/CameraControl.h"

namespace ZelvarG {

/// A camera that turns in place and moves its parent, a pivot: hung under "Target" with the
/// camera itself set back from it, it orbits the focused craft.
class ZelvarPlayerCamera : public CameraControl {
public:
    void awake() override;
    void update() override;
};

} // namespace ZelvarG
