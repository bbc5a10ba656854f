/*
 * Animates the local x and y scale: Activate sets the start size and aims at full size, Disable
 * aims back at StartScale, and update eases towards the target in tp. Disable also schedules
 * either a fresh Activate or the hiding of the object.
 */
#include "shell/CoolKnot.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/Smoothing.h"

namespace ZelvarG {

using zelvar::Vec2;

void CoolKnot::Activate() {
    tp = 1.0f;
    const Vec2& A = AnimateVector;
    // AnimateVector weighs each axis: with StartScale 0.5, a weight of 1 starts at 0.5, a weight
    // of 0.5 at 0.75, and a weight of 0 stays at 1.
    object()->setLocalScale({A.x * StartScale + 1.0f - A.x, A.y * StartScale + 1.0f - A.y, 1.0f});
    Deactivate = false;
}

void CoolKnot::Disable() {
    Deactivate = true;
    tp = StartScale;
    if (restart) invoke(time * 0.5, [this] { Activate(); });
    else invoke(time * 2.0, [this] { DisableObj(); });
}

void CoolKnot::DisableObj() {
    // An Activate during the wait clears the flag, so the pending call leaves a reopened object
    // showing.
    if (Deactivate) object()->setActive(false);
}

void CoolKnot::update() {
    const Vec2& A = AnimateVector;
    const zelvar::Vec3& s = object()->localScale();
    const Vec2 v = zelvar::Smoothing::smoothDamp(Vec2{s.x, s.y}, Vec2{1.0f - A.x + A.x * tp, 1.0f - A.y + A.y * tp},
                                                 velocity_, time, zelvar::Time::deltaTime);
    object()->setLocalScale({v.x, v.y, 1.0f});
}

} // namespace ZelvarG
