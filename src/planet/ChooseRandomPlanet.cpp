/*
 * Only switches a child on: siblings that are already active stay so, and without children nothing
 * happens.
 */
#include "planet/ChooseRandomPlanet.h"

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"

namespace ZelvarG {

void ChooseRandomPlanet::awake() {
    const int n = int(object()->childCount());
    if (n == 0) return;
    object()->child(size_t(zelvar::Random::rangeInt(0, n)))->setActive(true);
}

} // namespace ZelvarG
