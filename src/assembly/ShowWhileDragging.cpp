/*
 * Polls RAUCore on each update and switches the target only when its wanted state differs from the
 * current one.
 */
#include "assembly/ShowWhileDragging.h"

#include "assembly/RAUCore.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace ZelvarG {

void ShowWhileDragging::update() {
    if (!target) return;
    // The search by name runs only until the core is found.
    if (!core_)
        if (zelvar::SceneObject* o = scene()->find("RAUCore")) core_ = o->getComponent<RAUCore>();
    const bool dragging = core_ && RAUCore::Tool == ToolTypes::Build && RAUCore::SelectedObject &&
                          !core_->selectedFixed && core_->NextInstantiate != 0;
    if (target->activeSelf() != dragging) target->setActive(dragging);
}

} // namespace ZelvarG
