/*
 * Turns pointer events on a palette button into RAUCore's NextInstantiate. A press stores Part +
 * 1, which keeps 0 free for eraser mode, and a release ends the choice or toggles the eraser.
 * ChangePartSelection::ItemSelectedID is set alongside.
 */
#include "assembly/PInstantiate.h"

#include "assembly/ChangePartSelection.h"
#include "assembly/RAUCore.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Selectable.h"

namespace ZelvarG {

RAUCore* PInstantiate::core() {
    if (!core_)
        if (zelvar::SceneObject* o = scene()->find("RAUCore")) core_ = o->getComponent<RAUCore>();
    return core_.get();
}

void PInstantiate::onPointerDown(zelvar::PointerEvent& e) {
    if (!zelvar::ui::Selectable::isPrimary(e) || Part < 0) return;
    RAUCore* c = core();
    if (!c) return;
    c->NextInstantiate = Part + 1;
    ChangePartSelection::ItemSelectedID = object()->siblingIndex();
}

void PInstantiate::onPointerUp(zelvar::PointerEvent& e) {
    if (!zelvar::ui::Selectable::isPrimary(e)) return;
    RAUCore* c = core();
    if (!c) return;
    if (Part >= 0) {
        // The release ends the choice only while it is still this button's own; a value changed
        // since the press is left alone.
        if (c->NextInstantiate == Part + 1) {
            c->NextInstantiate = -2;
            ChangePartSelection::ItemSelectedID = -2;
        }
    } else if (c->NextInstantiate == 0) {
        c->NextInstantiate = -1;
        ChangePartSelection::ItemSelectedID = -2;
    } else {
        c->NextInstantiate = 0;
        ChangePartSelection::ItemSelectedID = -1;
    }
}

} // namespace ZelvarG
