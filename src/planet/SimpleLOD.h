#pragma once
#include "engine/core/Component.h"

namespace ZelvarG {

/// Shows its object's first child only while the focused craft is nearer than LODDistance.
class SimpleLOD : public zelvar::Component {
public:
    /// [m]
    float LODDistance = 0.0f;
    void update() override;
};

} // namespace ZelvarG
