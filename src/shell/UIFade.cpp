#include "shell/UIFade.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"

namespace ZelvarG {

void UIFade::onEnable() {
    if (auto* t = getComponent<zelvar::ui::Text>()) t->color = {1, 1, 1, 0};
    dir = 1.0f;
    // A fresh showing replaces the timers of one cut short.
    cancelInvoke();
    invoke(stayTime, [this] { object()->setActive(false); });
    invoke(stayTime * 0.5, [this] { dir = -1.0f; });
}

void UIFade::update() {
    auto* t = getComponent<zelvar::ui::Text>();
    if (!t || !(stayTime > 0.0f)) return;
    // Alpha runs past 1 while it stays; the text draws it as 1.
    t->color = {1, 1, 1, t->color.a + zelvar::Time::deltaTime * 4.0f * dir / stayTime};
}

} // namespace ZelvarG
