/*
 * Maps one pointer's position to a stick deflection: the first press claims the stick, drags and
 * the release count only from that pointer, and each new deflection is written to the named
 * virtual axes.
 */
#include "engine/ui/Joystick.h"

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace zelvar::ui {

float Joystick::effectiveRadius() const {
    if (radius > 0.0f) return radius;
    const auto* rt = getComponent<RectTransform>();
    return rt ? 0.5f * std::min(rt->rect().width, rt->rect().height) : 0.0f;
}

void Joystick::onPointerDown(PointerEvent& e) {
    if (held() || e.pointerId < -1) return; // one finger steers; right and middle buttons do not
    pointer_ = e.pointerId;
    follow(e.position);
}

void Joystick::onDrag(PointerEvent& e) {
    if (e.pointerId == pointer_) follow(e.position);
}

void Joystick::onPointerUp(PointerEvent& e) {
    if (e.pointerId == pointer_) recentre();
}

void Joystick::follow(Vec2 screen) {
    const auto* rt = getComponent<RectTransform>();
    const float r = effectiveRadius();
    Vec2 local;
    if (!rt || !(r > 0.0f) || !rt->screenPointToLocal(screen, local)) return;
    Vec2 d = local - rt->rect().center();
    // With a radius of 50, an offset of (60, 80) is 100 long and is pulled back to (30, 40),
    // giving a value of (0.6, 0.8).
    if (d.magnitude() > r) d = d.normalized() * r;
    if (RectTransform* k = knob.get()) k->setAnchoredPosition(d);
    value_ = d / r;
    publish();
}

// Also runs when the component is disabled, so a held stick can't leave its axes deflected.
void Joystick::recentre() {
    pointer_ = kNoPointer;
    value_ = Vec2::zero();
    if (RectTransform* k = knob.get()) k->setAnchoredPosition(Vec2::zero());
    publish();
}

void Joystick::publish() {
    if (!horizontalAxis.empty()) Input::setVirtualAxis(horizontalAxis, value_.x);
    if (!verticalAxis.empty()) Input::setVirtualAxis(verticalAxis, value_.y);
}

} // namespace zelvar::ui
