/*
 * Eases the wheel towards the chosen swatch each frame and derives both swatch sizes from the turn
 * still left, so size and rotation stay in step. `AddColor` only changes the selection and, on
 * wrapping, the angle; `update` does the moving.
 */
#include "assembly/ColorCircle.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/Smoothing.h"

namespace ZelvarG {

using zelvar::SceneObject;

void ColorCircle::update() {
    const int s = step();
    // Without swatches the step is 0, and the division below would fail.
    if (s == 0) return;
    const float target = float(s * selectedColor);
    angle = zelvar::Smoothing::smoothDamp(angle, target, refv, time, zelvar::Time::deltaTime);
    object()->setLocalEulerAngles({0, 0, angle});
    // The share of the step still to turn. With 5 swatches the step is 72; for swatch 2 the target
    // is 144, so at angle 108 f is 0.5 and both swatches are at scale 2.5.
    const float f = (target - angle) / float(s);
    if (SceneObject* chosen = object()->child(size_t(selectedColor))) {
        const float k = (1.0f - f) * 3.0f + 1.0f;
        chosen->setLocalScale({k, k, 1});
    }
    if (SceneObject* previous = object()->child(size_t(before(selectedColor)))) {
        const float k = f * 3.0f + 1.0f;
        previous->setLocalScale({k, k, 1});
    }
}

void ColorCircle::AddColor() {
    if (colorQuantity <= 0) return;
    // After the change `update` scales only the new pair, so the swatch leaving it is put back to
    // size 1 here.
    if (SceneObject* previous = object()->child(size_t(before(selectedColor)))) previous->setLocalScale({1, 1, 1});
    if (selectedColor + 1 < colorQuantity) {
        ++selectedColor;
    } else {
        selectedColor = 0;
        // One step before the first swatch, so the wheel turns on rather than back.
        angle = -float(step());
    }
}

} // namespace ZelvarG
