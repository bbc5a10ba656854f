#pragma once
#include "engine/core/Component.h"
#include "engine/math/Vec3.h"

namespace ZelvarG {

/// A window that pops open from a smaller scale and shrinks away before it is hidden.
class AnimatedWindow : public zelvar::Component {
public:
    /// Disable reopens the window instead of hiding it.
    bool restart = false;
    float StartScale = 0.5f;
    float FinalScale = 1.0f;
    /// Which axes animate (1) and which stay at the final scale (0).
    zelvar::Vec3 AnimateVector{1, 1, 1};
    /// Fraction of the way open the scale aims at.
    float tp = 1.0f;
    /// Smoothing time [s].
    float time = 0.1f;
    /// A close is under way.
    bool Deactivate = false;

    void Activate();
    void Disable();
    /// Hides the object unless it was reopened meanwhile.
    void DisableObj();

    void onEnable() override { Activate(); }
    void update() override;

private:
    zelvar::Vec3 velocity_;
};

} // namespace ZelvarG
