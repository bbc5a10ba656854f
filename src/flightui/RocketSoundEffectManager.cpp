/*
 * Sets the ocean volume from the focused craft's altitude, and leaves it as it was when the
 * nearest body has no atmosphere.
 */
#include "flightui/RocketSoundEffectManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/math/MathUtil.h"
#include "flight/PartGravity.h"
#include "flight/RocketManagement.h"
#include "flight/gravity.h"

#include <cmath>

namespace ZelvarG {

float RocketSoundEffectManager::OceanVolume(float altitude) {
    // Altitude 5 gives 0.25 and 10 gives 0; beyond 20 the result stays at -0.5, so callers must
    // clip it.
    return 0.5f - std::fabs(zelvar::MathUtil::clamp(altitude, -20.0f, 20.0f)) / 20.0f;
}

void RocketSoundEffectManager::update() {
    zelvar::SceneObject* craft = RocketManagement::RocketFocused.get();
    if (!craft || !OceanSound) return;
    const PartGravity* g = craft->getComponent<PartGravity>();
    const gravity* planet = g ? g->nearestBody() : nullptr;
    if (!planet || !planet->HasAtmosphere) return;
    // Below zero is silence, not a negative volume.
    OceanSound->volume = std::max(0.0f, OceanVolume(g->Altitude));
}

} // namespace ZelvarG
