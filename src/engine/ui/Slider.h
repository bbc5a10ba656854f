#pragma once
#include "engine/math/Vec2.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace zelvar::ui {

class RectTransform;

/// A value in a range picked by pressing or dragging along the control. The fill stretches
/// from the start to the value; the handle sits at the value within its parent's rectangle
/// (the slide area). Both are placed through their anchors.
class Slider : public Selectable {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    float minValue = 0.0f;
    float maxValue = 1.0f;
    /// Values are rounded to whole numbers (halves to even).
    bool wholeNumbers = false;
    Direction direction = Direction::LeftToRight;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    UiEvent<float> onValueChanged;

    float value() const { return value_; }
    /// Clamps (and rounds); listeners hear of a change.
    void setValue(float v);
    void setValueWithoutNotify(float v);
    /// The value as a fraction of the range, 0..1.
    float normalizedValue() const;
    void setNormalizedValue(float t);

    unsigned pointerHandlers() const override { return Selectable::pointerHandlers() | kPointerDrag; }
    void onPointerDown(PointerEvent& e) override;
    void onDrag(PointerEvent& e) override;
    void onEnable() override { updateVisuals(); }
    void start() override { updateVisuals(); }

private:
    float constrain(float v) const;
    void set(float v, bool notify);
    void updateVisuals();
    /// Where the pointer is along the slide area, 0..1; false off a degenerate area.
    bool pointerFraction(Vec2 screen, float& t) const;
    const RectTransform* slideArea() const;
    bool vertical() const { return direction == Direction::BottomToTop || direction == Direction::TopToBottom; }
    bool reversed() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }

    float value_ = 0.0f;
    float grabOffset_ = 0.0f; // along the axis, where on the handle the press landed [fraction]
};

} // namespace zelvar::ui
