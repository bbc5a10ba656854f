#pragma once
#include "engine/core/Component.h"

namespace ZelvarG {

/// The flight body of a spacecraft object.
class PartGravity : public zelvar::Component {
public:
    ~PartGravity() override;

    /// Spacecraft id, unique among the crafts of the world; a part in flight is identified by
    /// its own id together with this one.
    int id = 0;
};

} // namespace ZelvarG
