#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zelvar {
class LineRenderer;
}

namespace ZelvarG {

/// Draws a fixed ellipse with the given semi-axes in its object's x-y plane.
class ZelvarRenderer : public zelvar::Component {
public:
    zelvar::Ref<zelvar::LineRenderer> lr;
    int segments = 64;
    float xAxis = 1.0f;
    float yAxis = 1.0f;

    void CalculateZelvar();

    void awake() override;
    void start() override { CalculateZelvar(); }
    void update() override { CalculateZelvar(); }
};

} // namespace ZelvarG
