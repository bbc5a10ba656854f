/*
 * Each update reads the keyboard axes and the knob's deflection and stores the merged result in
 * Torque, which Gimbal reads.
 */
#include "partbehaviours/HandleInput.h"

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"

namespace ZelvarG {

using namespace zelvar;

HandleInput::~HandleInput() = default;

Vec2 HandleInput::merge(Vec2 k, Vec2 h) {
    constexpr float kZero = 9.9999994e-11f;
    const bool keys = k.sqrMagnitude() >= kZero;
    const bool knob = h.sqrMagnitude() >= kZero;
    // With both in use the result is their midpoint: keys (1, 0) and knob (0, 1) give (0.5, 0.5).
    if (keys && knob) return k + (h - k) * 0.5f;
    if (keys) return k;
    return h;
}

void HandleInput::update() {
    const Vec2 k{Input::getAxis("Horizontal"), Input::getAxis("Vertical")};
    Vec2 h;
    if (SceneObject* knob = HandleTransform.get()) h = Vec2{knob->localPosition().x, knob->localPosition().y} / 128.0f;
    Torque = merge(k, h);
}

} // namespace ZelvarG
