/*
 * Turns a pointer position into a value, and the value back into anchors. A press or drag becomes
 * a fraction of the slide area, loses the grab offset, is mapped to the range and goes through
 * set(), which limits and stores it, moves the fill and handle, and only then tells listeners.
 */
#include "engine/ui/Slider.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace zelvar::ui {

float Slider::constrain(float v) const {
    // Allows minValue above maxValue, in which case the value falls as the fraction grows.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = MathUtil::clamp(v, lo, hi);
    if (wholeNumbers) v = MathUtil::roundHalfEven(v);
    return v;
}

void Slider::set(float v, bool notify) {
    v = constrain(v);
    const bool changed = v != value_;
    value_ = v;
    updateVisuals();
    if (changed && notify) onValueChanged.invoke(v);
}

void Slider::setValue(float v) { set(v, true); }
void Slider::setValueWithoutNotify(float v) { set(v, false); }

float Slider::normalizedValue() const {
    // An empty range has no meaningful fraction, so the start is used.
    if (minValue == maxValue) return 0.0f;
    return MathUtil::inverseLerp(minValue, maxValue, value_);
}

void Slider::setNormalizedValue(float t) { setValue(MathUtil::lerp(minValue, maxValue, t)); }

void Slider::updateVisuals() {
    // At t = 0.3 from right to left, the fill runs from 0.7 to 1 and the handle sits at 0.7.
    const float t = normalizedValue();
    const int axis = vertical() ? 1 : 0;
    auto setAxis = [axis](Vec2& v, float f) { (axis ? v.y : v.x) = f; };
    if (RectTransform* fill = fillRect.get()) {
        // The fill keeps its cross-axis anchors and spans the start to the value along the axis.
        setAxis(fill->anchorMin, reversed() ? 1.0f - t : 0.0f);
        setAxis(fill->anchorMax, reversed() ? 1.0f : t);
    }
    if (RectTransform* handle = handleRect.get()) {
        const float at = reversed() ? 1.0f - t : t;
        setAxis(handle->anchorMin, at);
        setAxis(handle->anchorMax, at);
    }
}

// The handle's or fill's parent is measured because it stays put while they move with the value.
const RectTransform* Slider::slideArea() const {
    for (const Ref<RectTransform>& r : {handleRect, fillRect})
        if (const RectTransform* rt = r.get())
            if (SceneObject* p = rt->object()->parent())
                if (auto* area = p->getComponent<RectTransform>()) return area;
    return getComponent<RectTransform>();
}

bool Slider::pointerFraction(Vec2 screen, float& t) const {
    const RectTransform* area = slideArea();
    Vec2 local;
    if (!area || !area->screenPointToLocal(screen, local)) return false;
    const Rect& r = area->rect();
    const float len = vertical() ? r.height : r.width;
    if (!(len > 0.0f)) return false;
    // Past the ends t leaves 0..1; constrain() later brings the value back into range.
    t = vertical() ? (local.y - r.y) / len : (local.x - r.x) / len;
    if (reversed()) t = 1.0f - t;
    return true;
}

void Slider::onPointerDown(PointerEvent& e) {
    Selectable::onPointerDown(e);
    if (!isPrimary(e) || !interactable) return;
    grabOffset_ = 0.0f;
    // A press on the handle drags it from where it was caught instead of jumping to the pointer.
    float t;
    if (RectTransform* handle = handleRect.get();
        handle && handle->object()->activeInHierarchy() && handle->containsScreenPoint(e.position) &&
        pointerFraction(e.position, t))
        grabOffset_ = t - normalizedValue();
    // With a range of 0 to 1, a value of 0.5 and a press on the handle at 0.53, the offset is
    // 0.03, so this call sets 0.5 again and nothing jumps.
    onDrag(e);
}

void Slider::onDrag(PointerEvent& e) {
    if (!isPrimary(e) || !interactable) return;
    float t;
    if (pointerFraction(e.position, t)) setNormalizedValue(t - grabOffset_);
}

} // namespace zelvar::ui
