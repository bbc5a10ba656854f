/*
 * Animates a window's scale: Activate and Disable set the goal tp, and update eases the scale
 * towards it each frame. Disable also schedules either the reopening or the hiding.
 */
#include "shell/AnimatedWindow.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/Smoothing.h"

namespace ZelvarG {

using zelvar::Vec3;

void AnimatedWindow::Activate() {
    tp = 1.0f;
    const Vec3& A = AnimateVector;
    object()->setLocalScale({A.x * StartScale + 1.0f - A.x, A.y * StartScale + 1.0f - A.y, 1.0f});
    Deactivate = false;
}

void AnimatedWindow::Disable() {
    Deactivate = true;
    tp = StartScale;
    // Both waits follow the smoothing time: at 0.1 s, reopening comes after 0.05 s and hiding
    // after 0.2 s.
    if (restart) invoke(time * 0.5, [this] { Activate(); });
    else invoke(time * 2.0, [this] { DisableObj(); });
}

void AnimatedWindow::DisableObj() {
    if (Deactivate) object()->setActive(false);
}

void AnimatedWindow::update() {
    const Vec3& A = AnimateVector;
    const Vec3 target = Vec3{1.0f - A.x + A.x * tp, 1.0f - A.y + A.y * tp, 1.0f - A.z + A.z * tp} * FinalScale;
    object()->setLocalScale(
        zelvar::Smoothing::smoothDamp(object()->localScale(), target, velocity_, time, zelvar::Time::deltaTime));
}

} // namespace ZelvarG
