#include "shell/DeleteRocket.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace ZelvarG {

void DeleteRocket::Delete() {
    zelvar::Scene* scene = object()->scene();
    for (zelvar::SceneObject* part : scene->findAllWithTag("RocketPart")) scene->destroy(part);
    // The piping tool's handles go with the parts they sat on. The assembly core's
    // DeletePipingCircles belongs here once the piping tool provides it:
    //   if (auto* core = scene->find("RAUCore")) core->getComponent<RAUCore>()->DeletePipingCircles();
}

} // namespace ZelvarG
