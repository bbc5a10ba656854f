#include "assembly/SelectTool.h"

#include "assembly/RAUCore.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace ZelvarG {

void SelectTool::start() {
    SetTarget(1);
    if (Selector) Selector->setLocalPosition({0, 0, 0});
}

void SelectTool::SetTarget(int Index) {
    TargetInt = Index;
    // The buttons' clickable state waits for the interface toolkit; the marker and the tool do not.
    if (ToolsTransform && Selector)
        if (zelvar::SceneObject* button = ToolsTransform->child(size_t(Index < 0 ? 0 : Index)); button && Index >= 0)
            Selector->setPosition(button->position());
    if (zelvar::SceneObject* core = scene()->find("RAUCore"))
        if (auto* c = core->getComponent<RAUCore>()) c->UseTool(Index);
}

} // namespace ZelvarG
