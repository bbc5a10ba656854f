#pragma once
#include "engine/core/Component.h"

#include <string>

namespace ZelvarG {

/// A named marker for the base a construction stands on; nothing reads it.
class ConstructionBase : public zelvar::Component {
public:
    ~ConstructionBase() override;

    std::string name;
};

} // namespace ZelvarG
