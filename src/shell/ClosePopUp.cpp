/*
 * Keeps a pop-up hidden until it is asked for and turns its slider into a quality level. EnablePSC
 * shows the object, while SetQuality rounds the slider through levelFor and hands the result to
 * the SettingsManager component, found by object name, which applies and saves it.
 */
#include "shell/ClosePopUp.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/math/MathUtil.h"
#include "engine/ui/Slider.h"
#include "shell/AnimatedWindow.h"
#include "shell/SettingsManager.h"

namespace ZelvarG {

// A slider at 0.5 gives 2.5 and so the even level 2, while 0.6 gives level 3.
int ClosePopUp::levelFor(float sliderValue) { return int(zelvar::MathUtil::roundHalfEven(sliderValue * 5.0f)); }

void ClosePopUp::start() {
    if (PSC) PSC->setActive(false);
}

void ClosePopUp::EnablePSC() {
    zelvar::SceneObject* popup = PSC.get();
    if (!popup) return;
    // Read before setActive, which would make it true in either case.
    const bool wasActive = popup->activeSelf();
    popup->setActive(true);
    // Showing it starts the opening; an open pop-up opens again.
    if (wasActive)
        if (auto* window = popup->getComponent<AnimatedWindow>()) window->Activate();
}

void ClosePopUp::SetQuality() {
    if (!quality) return;
    zelvar::SceneObject* holder = scene() ? scene()->find("SettingsManager") : nullptr;
    auto* settings = holder ? holder->getComponent<SettingsManager>() : nullptr;
    if (!settings) {
        zelvar::Log::debug("ClosePopUp: no \"SettingsManager\" in the scene");
        return;
    }
    settings->SetQualityInt(levelFor(quality->value()));
}

} // namespace ZelvarG
