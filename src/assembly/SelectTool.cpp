/*
 * Makes one tool button the chosen one, moves the marker onto it and passes its index to RAUCore,
 * starting with tool 1.
 */
#include "assembly/SelectTool.h"

#include "assembly/RAUCore.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"

namespace ZelvarG {

void SelectTool::start() {
    SetTarget(1);
    if (Selector) Selector->setLocalPosition({0, 0, 0});
}

void SelectTool::SetTarget(int Index) {
    TargetInt = Index;
    if (ToolsTransform) {
        const auto& buttons = ToolsTransform->children();
        // The chosen button cannot be clicked again; an index outside the list leaves them
        // clickable and the marker in place.
        for (size_t i = 0; i < buttons.size(); ++i)
            if (auto* b = buttons[i]->getComponent<zelvar::ui::Button>()) b->interactable = int(i) != Index;
        if (Selector && Index >= 0 && size_t(Index) < buttons.size()) Selector->setPosition(buttons[size_t(Index)]->position());
    }
    if (zelvar::SceneObject* core = scene()->find("RAUCore"))
        if (auto* c = core->getComponent<RAUCore>()) c->UseTool(Index);
}

} // namespace ZelvarG
