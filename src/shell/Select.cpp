/*
 * Records which option is chosen, forwards it to the settings manager and keeps the marker on it.
 * SetValue only stores and forwards, while update reads value every frame and moves the marker. A
 * value written from outside, as SettingsManager does when it reads the profile, therefore shows
 * without a further call.
 */
#include "shell/Select.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "shell/SettingsManager.h"

namespace ZelvarG {

void Select::SetValue(int position) {
    // Stored before the manager is looked up, so the marker follows the choice even when no
    // manager is found.
    value = position;
    zelvar::SceneObject* holder = scene() ? scene()->find("SettingsManager") : nullptr;
    auto* settings = holder ? holder->getComponent<SettingsManager>() : nullptr;
    if (!settings) {
        zelvar::Log::debug("Select: no \"SettingsManager\" in the scene");
        return;
    }
    // These cases only store the choice in the manager; its Apply saves it and puts quality and
    // frame rate into effect.
    switch (graphics) {
    case 0: settings->SetQuality(position); break;
    case 2: settings->fps = position; break;
    case 3: settings->SetLanguage(position); break;
    default: break;
    }
}

void Select::update() {
    zelvar::SceneObject* options = Options.get();
    // A value with no option (a frame-rate choice of 7 from the profile) marks nothing.
    if (!options || value < 0 || size_t(value) >= options->childCount()) return;
    zelvar::SceneObject* option = options->child(size_t(value));
    SelectedOption = option;
    zelvar::SceneObject* selector = Selector.get();
    if (!selector) return;
    auto* from = option->getComponent<zelvar::ui::RectTransform>();
    auto* to = selector->getComponent<zelvar::ui::RectTransform>();
    if (from && to) {
        to->anchorMin = from->anchorMin;
        to->anchorMax = from->anchorMax;
        to->pivot = from->pivot;
        to->sizeDelta = from->sizeDelta;
        to->setAnchoredPosition(from->anchoredPosition());
    } else {
        // Unless both have a rect transform, only the position is matched, not the size.
        selector->setPosition(option->position());
    }
}

} // namespace ZelvarG
