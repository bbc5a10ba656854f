/*
 * Glides the knob towards a target position: ChangeSide picks the target and update moves the knob
 * there over several frames.
 */
#include "shell/UIToggleSwipe.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/Smoothing.h"
#include "engine/ui/Toggle.h"

namespace ZelvarG {

void UIToggleSwipe::ChangeSide() {
    auto* toggle = getComponent<zelvar::ui::Toggle>();
    // No toggle on the object counts as off.
    TargetPosition = toggle && toggle->isOn() ? OnTargetPosition : OffTargetPosition;
}

void UIToggleSwipe::update() {
    zelvar::SceneObject* knob = CM.get();
    if (!knob) return;
    knob->setLocalPosition(zelvar::Smoothing::smoothDamp(knob->localPosition(), TargetPosition, velocity_, time,
                                                         zelvar::Time::deltaTime));
}

} // namespace ZelvarG
