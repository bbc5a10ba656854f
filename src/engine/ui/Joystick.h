#pragma once
#include "engine/core/Component.h"
#include "engine/math/Vec2.h"

#include <string>

namespace zelvar::ui {

class RectTransform;

/// An on-screen stick: the knob (a child anchored at the centre of the joystick's rectangle)
/// follows the pressing pointer within `radius` of the centre, and its local position is the
/// deflection; it snaps back to the centre on release.
class Joystick : public Component {
public:
    Ref<RectTransform> knob;
    /// Farthest the knob travels [canvas units]; 0 or less: half the shorter side of the rectangle.
    float radius = 0.0f;
    /// When set, the axes are also written to Input's virtual axes of these names.
    std::string horizontalAxis;
    std::string verticalAxis;

    /// Deflection along x and y, -1..1.
    float horizontal() const { return value_.x; }
    float vertical() const { return value_.y; }
    Vec2 value() const { return value_; }
    bool held() const { return pointer_ != kNoPointer; }
    float effectiveRadius() const;

    unsigned pointerHandlers() const override { return kPointerDown | kPointerUp | kPointerDrag; }
    void onPointerDown(PointerEvent& e) override;
    void onDrag(PointerEvent& e) override;
    void onPointerUp(PointerEvent& e) override;
    void onDisable() override { recentre(); }

private:
    static constexpr int kNoPointer = -1000;
    void follow(Vec2 screen);
    void recentre();
    void publish();

    Vec2 value_;
    int pointer_ = kNoPointer;
};

} // namespace zelvar::ui
