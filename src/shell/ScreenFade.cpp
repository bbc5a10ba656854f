/*
 * Runs the alpha of the object's graphic along a straight line; enabling resets the clock and
 * applies the first value at once.
 */
#include "shell/ScreenFade.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"

#include <algorithm>

namespace ZelvarG {

void ScreenFade::onEnable() {
    elapsed_ = 0.0f;
    apply();
}

void ScreenFade::update() {
    elapsed_ += zelvar::Time::unscaledDeltaTime;
    apply();
}

void ScreenFade::apply() {
    auto* g = getComponent<zelvar::ui::Graphic>();
    if (!g) return;
    // A duration of zero or less goes straight to the end value instead of dividing by it.
    float t = duration > 0.0f ? std::clamp(elapsed_ / duration, 0.0f, 1.0f) : 1.0f;
    g->color.a = from + (to - from) * t;
}

} // namespace ZelvarG
