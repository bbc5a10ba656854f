#include "assembly/VABCenterOfMass.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Graphic.h"

namespace ZelvarG {

void VABCenterOfMass::update() {
    const zelvar::SceneObject* rocket = scene()->find(rocketObject);
    const bool show = rocket && rocket->childCount() > 0;
    if (auto* r = getComponent<zelvar::MeshRenderer>()) r->setEnabled(show);
    if (auto* g = getComponent<zelvar::ui::Graphic>()) g->setEnabled(show);
}

} // namespace ZelvarG
