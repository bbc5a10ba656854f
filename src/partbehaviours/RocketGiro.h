#pragma once
#include "engine/core/Component.h"

namespace ZelvarG {

/// Holds the yaw command of the on-screen yaw controls; the flight controller reads it.
class RocketGiro : public zelvar::Component {
public:
    static inline int yaw = 0;

    /// Bound to the yaw controls.
    void SetYaw(int value) { yaw = value; }

    static void resetStatics() { yaw = 0; }
};

} // namespace ZelvarG
