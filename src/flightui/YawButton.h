#pragma once
#include "engine/core/Component.h"

namespace ZelvarG {

/// An on-screen roll control: while pressed it commands a turn about the craft's long axis.
class YawButton : public zelvar::Component {
public:
    /// -1 or 1.
    int direction = 1;

    unsigned pointerHandlers() const override { return zelvar::kPointerDown | zelvar::kPointerUp; }
    void onPointerDown(zelvar::PointerEvent&) override;
    void onPointerUp(zelvar::PointerEvent&) override;
    void onDisable() override;

private:
    bool held_ = false;
};

} // namespace ZelvarG
