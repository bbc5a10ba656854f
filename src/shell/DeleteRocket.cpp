#include "shell/DeleteRocket.h"

#include "assembly/RAUCore.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace ZelvarG {

void DeleteRocket::Delete() {
    zelvar::Scene* scene = object()->scene();
    for (zelvar::SceneObject* part : scene->findAllWithTag("RocketPart")) scene->destroy(part);
    // The piping tool's handles go with the parts they sat on.
    if (zelvar::SceneObject* o = scene->find("RAUCore"))
        if (auto* core = o->getComponent<RAUCore>()) core->DeletePipingCircles();
}

} // namespace ZelvarG
