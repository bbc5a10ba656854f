/*
 * Builds the ellipse as a closed line in the object's local space, and rebuilds it every update so
 * that changed axes or segments show.
 */
#include "flightui/ZelvarRenderer.h"

#include "engine/render/LineRenderer.h"

#include <cmath>
#include <vector>

namespace ZelvarG {

void ZelvarRenderer::awake() {
    if (!lr) lr = getComponent<zelvar::LineRenderer>();
}

void ZelvarRenderer::CalculateZelvar() {
    if (!lr || segments <= 0) return;
    constexpr float kTwoPi = 6.28318530718f;
    std::vector<zelvar::Vec3> pts;
    pts.reserve(size_t(segments) + 1);
    for (int i = 0; i < segments; ++i) {
        const float t = kTwoPi * float(i) / float(segments);
        pts.emplace_back(std::sin(t) * xAxis, std::cos(t) * yAxis, 0.0f);
    }
    // Repeats the first point to close the line: 4 segments give 5 points.
    pts.push_back(pts.front());
    lr->useWorldSpace = false;
    lr->positions = std::move(pts);
}

} // namespace ZelvarG
