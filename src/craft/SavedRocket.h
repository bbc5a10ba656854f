#pragma once
#include "craft/Parts.h"
#include "engine/platform/JsonRecord.h"

#include <string>
#include <vector>

namespace ZelvarG {

/// One design: the root of a build file.
struct SavedRocket {
    std::string name;
    std::vector<ZelvarG::Parts> Parts;

    ZELVAR_FIELDS(name, Parts)
};

} // namespace ZelvarG
