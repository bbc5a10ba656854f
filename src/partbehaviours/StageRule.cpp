/*
 * Picks the next stage in two passes over the craft's direct children: the first settles the
 * lowest height and its part name, the second gathers the parts that match both.
 */
#include "partbehaviours/StageRule.h"

#include "assembly/VABMode.h"
#include "engine/core/SceneObject.h"

#include <cmath>

namespace ZelvarG {

StageRule::Stage StageRule::NextStage(const zelvar::SceneObject& craft) {
    Stage stage;
    for (zelvar::SceneObject* part : craft.children()) {
        const VABMode* v = part->getComponent<VABMode>();
        if (!v || !v->stageable || !v->neverActivated) continue;
        const float y = part->localPosition().y;
        // The strict comparison keeps the first child among parts of equal height.
        if (y < 1000.0f && y < stage.height) {
            stage.height = y;
            stage.name = part->name;
        }
    }
    for (zelvar::SceneObject* part : craft.children()) {
        const VABMode* v = part->getComponent<VABMode>();
        if (!v || !v->stageable) continue;
        // With the lowest part at 2.0, a part of the same name at 2.2 joins the stage and one at
        // 2.4 does not.
        if (std::fabs(part->localPosition().y - stage.height) < 0.3f && part->name == stage.name) stage.parts.push_back(part);
    }
    return stage;
}

} // namespace ZelvarG
