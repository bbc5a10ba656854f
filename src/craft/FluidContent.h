#pragma once
#include "engine/platform/JsonRecord.h"

#include <string>
#include <vector>

namespace ZelvarG {

/// Chemical contents of a tank.
struct FluidContent {
    std::vector<std::string> chemical_formula;
    /// [mol], entry i belongs to chemical_formula entry i.
    std::vector<float> moles;
    /// [K]
    float temperature = 300.0f;

    ZELVAR_FIELDS(chemical_formula, moles, temperature)
};

} // namespace ZelvarG
