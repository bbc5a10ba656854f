#pragma once
#include "engine/core/Component.h"
#include "engine/math/Vec2.h"

namespace ZelvarG {

/// AnimatedWindow for flat things: x and y pop open to a scale of 1, z stays 1.
class CoolKnot : public zelvar::Component {
public:
    bool restart = false;
    float StartScale = 0.5f;
    zelvar::Vec2 AnimateVector{1, 1};
    float tp = 1.0f;
    /// Smoothing time [s].
    float time = 0.1f;
    bool Deactivate = false;

    void Activate();
    void Disable();
    void DisableObj();

    void onEnable() override { Activate(); }
    void update() override;

private:
    zelvar::Vec2 velocity_;
};

} // namespace ZelvarG
