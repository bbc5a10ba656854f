#include "assembly/VABCenterOfMass.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Graphic.h"

namespace ZelvarG {

const zelvar::SceneObject* VABCenterOfMass::rocket() {
    // A path names an object by its ancestors too, which the cache cannot vouch for.
    const bool path = rocketObject.find('/') != std::string::npos;
    if (const zelvar::SceneObject* o = rocket_.get(); o && !path && o->activeInHierarchy() && o->name == rocketObject)
        return o;
    rocket_ = scene()->find(rocketObject);
    return rocket_.get();
}

void VABCenterOfMass::update() {
    const zelvar::SceneObject* rocket = this->rocket();
    const bool show = rocket && rocket->childCount() > 0;
    if (auto* r = getComponent<zelvar::MeshRenderer>()) r->setEnabled(show);
    if (auto* g = getComponent<zelvar::ui::Graphic>()) g->setEnabled(show);
}

} // namespace ZelvarG
