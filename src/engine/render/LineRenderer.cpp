/*
 * Registers the line with its scene's RenderWorld while enabled, and converts its points to world
 * space.
 */
#include "engine/render/LineRenderer.h"

namespace zelvar {

Vec3 LineRenderer::worldPosition(int i) const {
    // An index out of range gives a default Vec3.
    if (i < 0 || size_t(i) >= positions.size()) return {};
    return useWorldSpace ? positions[size_t(i)] : object()->transformPoint(positions[size_t(i)]);
}

void LineRenderer::onEnable() { RenderWorld::of(scene())->add(this); }
void LineRenderer::onDisable() { RenderWorld::of(scene())->remove(this); }

} // namespace zelvar
