/*
 * Draws a circle in the object's local XZ plane as a line of equal segments, adding the line
 * renderer if it is absent.
 */
#include "shell/CircleLineRenderer.h"

#include "engine/core/SceneObject.h"
#include "engine/math/MathUtil.h"
#include "engine/render/LineRenderer.h"

#include <cmath>

namespace ZelvarG {

void CircleLineRenderer::DrawCircle() {
    auto* line = getComponent<zelvar::LineRenderer>();
    if (!line) line = object()->addComponent<zelvar::LineRenderer>();
    line->useWorldSpace = false;
    line->startWidth = line->endWidth = lineWidth;
    const int n = std::max(segments, 0);
    // The extra point closes the ring: 4 segments give angles 0, 90, 180, 270 and 360.
    line->positions.resize(size_t(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const float a = n > 0 ? float(i) * 360.0f / float(n) * zelvar::MathUtil::kDeg2Rad : 0.0f;
        line->positions[size_t(i)] = {radius * std::sin(a), 0.0f, radius * std::cos(a)};
    }
}

} // namespace ZelvarG
