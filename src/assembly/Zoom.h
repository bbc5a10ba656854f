#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace ZelvarG {

class VABCameraFunctions;

/// A hold button of the height control: while it is pressed, `vab` moves in `direction`.
class Zoom : public zelvar::Component {
public:
    zelvar::Ref<VABCameraFunctions> vab;
    /// +1 raises, -1 lowers.
    float direction = 1.0f;
    bool ispressed = false;

    void PointerDown() { ispressed = true; }
    void PointerUp() { ispressed = false; }
    void update() override;

    unsigned pointerHandlers() const override { return zelvar::kPointerDown | zelvar::kPointerUp; }
    void onPointerDown(zelvar::PointerEvent&) override { PointerDown(); }
    void onPointerUp(zelvar::PointerEvent&) override { PointerUp(); }
};

} // namespace ZelvarG
