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

    ZELVAR_FIELDS(worldName, rocketFocused, SpaceCrafts)
};

} // namespace ZelvarG
