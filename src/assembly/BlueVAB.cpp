/*
 * Each call flips between two states, changing the global skybox and the visibility of
 * `SpaceCenter` together; `BlVAB` remembers which state is on.
 */
#include "assembly/BlueVAB.h"

#include "engine/core/SceneObject.h"
#include "engine/render/RenderSettings.h"

namespace ZelvarG {

void BlueVAB::ActiveBlueVAB() {
    if (BlVAB) {
        zelvar::RenderSettings::skybox = DefaultSkybox;
        if (SpaceCenter) SpaceCenter->setActive(true);
        BlVAB = false;
    } else {
        zelvar::RenderSettings::skybox = BlueSkybox;
        if (SpaceCenter) SpaceCenter->setActive(false);
        BlVAB = true;
    }
}

} // namespace ZelvarG
