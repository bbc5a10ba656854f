/*
 * Records the chosen paint and shows it by making its button the one that cannot be pressed, then
 * has `RAUCore` apply the change. An index that matches no button leaves them all pressable.
 */
#include "assembly/ColorSelect.h"

#include "assembly/RAUCore.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"

namespace ZelvarG {

void ColorSelect::SelectColor(int i) {
    const auto& buttons = object()->children();
    for (size_t k = 0; k < buttons.size(); ++k)
        if (auto* b = buttons[k]->getComponent<zelvar::ui::Button>()) b->interactable = int(k) != i;
    selectedColor = i;
    if (zelvar::SceneObject* o = scene()->find("RAUCore"))
        if (auto* core = o->getComponent<RAUCore>()) core->ChangeAdaptablePart();
}

} // namespace ZelvarG
