/*
 * Compares the craft's distance with LODDistance every frame; without a craft or a child the last
 * state stays.
 */
#include "planet/SimpleLOD.h"

#include "engine/core/SceneObject.h"
#include "flight/RocketManagement.h"

namespace ZelvarG {

void SimpleLOD::update() {
    zelvar::SceneObject* craft = RocketManagement::RocketFocused.get();
    zelvar::SceneObject* first = object()->child(0);
    if (!craft || !first) return;
    first->setActive((craft->position() - object()->position()).magnitude() < LODDistance);
}

} // namespace ZelvarG
