#pragma once
#include "engine/platform/JsonRecord.h"

namespace ZelvarG {

/// A planned burn of a craft, as the world file stores it.
struct ManeuverNode {
    /// From the moment the record was written until the burn's middle [s].
    float timeToNode = 0;
    /// Burn along the direction of motion, along the orbit's normal (r × v) and radially
    /// outwards [m/s].
    float prograde = 0, normal = 0, radial = 0;
    ZELVAR_FIELDS(timeToNode, prograde, normal, radial)
};

} // namespace ZelvarG
