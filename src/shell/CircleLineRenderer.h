#pragma once
#include "engine/core/Component.h"

namespace ZelvarG {

/// A circle in the object's x-z plane drawn with the line renderer on the same object.
class CircleLineRenderer : public zelvar::Component {
public:
    /// [m]
    float radius = 10.0f;
    /// [m]
    float lineWidth = 1.0f;
    int segments = 32;

    /// Writes the circle into the line renderer (adding one when missing); call after editing
    /// the values.
    void DrawCircle();

    void awake() override { DrawCircle(); }
};

} // namespace ZelvarG
