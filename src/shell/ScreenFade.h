#pragma once
#include "engine/core/Component.h"

namespace ZelvarG {

/// The animation of a fade overlay: each time it is shown, the picture on its object runs
/// from alpha `from` to alpha `to` over `duration` (unscaled, so a paused game still fades).
class ScreenFade : public zelvar::Component {
public:
    float from = 1.0f;
    float to = 0.0f;
    /// [s]
    float duration = 1.0f;

    void onEnable() override;
    void update() override;

private:
    void apply();
    float elapsed_ = 0.0f;
};

} // namespace ZelvarG
