#pragma once
#include "craft/SpaceCrafts.h"
#include "engine/platform/JsonRecord.h"

#include <string>
#include <vector>

namespace ZelvarG {

/// The persistent world: the root of a world file.
struct World {
    /// Also the name of the world's folder.
    std::string worldName = "DefaultWorld";
    /// Object name of the craft in control when written; informational only.
    std::string rocketFocused;
    std::vector<ZelvarG::SpaceCrafts> SpaceCrafts;
    /// Simulated time the world has run [s]; parked crafts move on by it. Missing in older
    /// files, which then start at 0.
    double worldTime = 0.0;

    ZELVAR_FIELDS(worldName, rocketFocused, SpaceCrafts, worldTime)
};

} // namespace ZelvarG
