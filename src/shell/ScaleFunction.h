#pragma once
#include "engine/core/Component.h"
#include "engine/math/Vec3.h"

#include <vector>

namespace ZelvarG {

/// Glides its object's scale to one of a list of scales.
class ScaleFunction : public zelvar::Component {
public:
    std::vector<zelvar::Vec3> Scale;
    zelvar::Vec3 targetScale;
    /// Smoothing time [s].
    float time = 0.1f;

    /// Aims at Scale[s]; an index outside the list is ignored.
    void SetTargetScale(int s);

    void start() override;
    void update() override;

private:
    zelvar::Vec3 velocity_;
};

} // namespace ZelvarG
