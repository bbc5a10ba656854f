#pragma once
#include "engine/core/Component.h"

namespace ZelvarG {

/// Raises and lowers its node with the keys "e" and "q" or with hold buttons (Zoom), faster
/// the farther the main camera stands back.
class VABCameraFunctions : public zelvar::Component {
public:
    float LimitHeightMax = 50.0f; ///< [m]
    float LimitHeightMin = 0.0f;  ///< [m]
    /// Height speed given by a key or button [1/s, scaled by the viewing distance].
    float Speed = 1.0f;
    float currentvelocity = 0.0f;
    /// Damping of the height speed.
    float DecreaseValue = 1.5f;
    /// Current height speed.
    float Velocity = 0.0f;

    void update() override;
    void Change(float Direction);
};

} // namespace ZelvarG
