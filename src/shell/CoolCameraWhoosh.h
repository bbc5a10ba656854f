#pragma once
#include "engine/core/Component.h"
#include "engine/math/Vec3.h"

namespace ZelvarG {

/// A camera that steps back (to z = -6) and forth (z = -4) behind its parent.
class CoolCameraWhoosh : public zelvar::Component {
public:
    bool yes = false;
    /// Target z relative to the parent [m].
    float tp = -4.0f;
    /// The x position when the direction last changed [m].
    float cp = 0.0f;
    /// Smoothing time [s].
    float time = 0.1f;

    void SwipeDirection(bool y);
    void update() override;

private:
    zelvar::Vec3 velocity_;
};

} // namespace ZelvarG
