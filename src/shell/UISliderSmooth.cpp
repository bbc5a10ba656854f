/*
 * Recolours the fill at once on press and release, while update eases the handle's scale towards
 * the size last chosen. SwipeDirection changes the size only, not the colour.
 */
#include "shell/UISliderSmooth.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/Smoothing.h"
#include "engine/ui/Image.h"

namespace ZelvarG {

void UISliderSmooth::SwipeDirection(bool y) { targetSize = y ? pressedSize : defaultSize; }

void UISliderSmooth::onPointerDown(zelvar::PointerEvent&) {
    if (auto* f = fill.get()) f->color = pressedColor;
    targetSize = pressedSize;
}

void UISliderSmooth::onPointerUp(zelvar::PointerEvent&) {
    if (auto* f = fill.get()) f->color = defaultColor;
    targetSize = defaultSize;
}

void UISliderSmooth::update() {
    // The object itself stands in only for an unset reference; one whose object is gone yields
    // null and skips the frame.
    zelvar::SceneObject* t = ScaleTransform.slotIndex() != 0 ? ScaleTransform.get() : object();
    if (!t) return;
    t->setLocalScale(zelvar::Smoothing::smoothDamp(t->localScale(), zelvar::Vec3{targetSize, targetSize, 1.0f},
                                                   velocity_, time, zelvar::Time::deltaTime));
}

} // namespace ZelvarG
