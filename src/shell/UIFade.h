#pragma once
#include "engine/core/Component.h"

namespace ZelvarG {

/// A text that fades in, stays and fades out, then hides its object, each time it is shown.
class UIFade : public zelvar::Component {
public:
    /// How long it shows [s].
    float stayTime = 2.0f;
    /// 1 while fading in, -1 while fading out.
    float dir = 1.0f;

    void onEnable() override;
    void update() override;
};

} // namespace ZelvarG
