/*
 * Hides the object on a timer that each enabling starts afresh.
 */
#include "shell/FadeUI.h"

#include "engine/core/SceneObject.h"

namespace ZelvarG {

void FadeUI::onEnable() {
    cancelInvoke();
    invoke(3.0, [this] { object()->setActive(false); });
}

} // namespace ZelvarG
