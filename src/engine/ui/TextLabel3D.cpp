/*
 * Enabled labels register themselves in one shared list, which drawAll clears of dead references
 * and then draws in order. Each label projects its world point to pixels and draws nothing if it
 * lacks text, a font or a point in front of the main camera.
 */
#include "engine/ui/TextLabel3D.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/UiBatch.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>

namespace zelvar::ui {

bool TextLabel3D::screenPosition(Vec2& out) const {
    const Camera* cam = Camera::main();
    if (!cam || !object()) return false;
    const Vec3 p = cam->worldToScreenPoint(object()->position() + worldOffset);
    // Written negated so that a depth that is not a number is rejected along with zero and
    // negative ones.
    if (!(p.z > 0.0f)) return false;
    out = {p.x, p.y};
    return true;
}

void TextLabel3D::draw(UiBatch& batch) const {
    if (text.empty()) return;
    Font* f = font ? font.get() : Font::defaultFont().get();
    Vec2 at;
    if (!f || !screenPosition(at)) return;
    const float size = fontSize * Canvas::scaleFactor();
    // The anchor of a box the size of the text sits on the point: UpperLeft hangs the text
    // down and to the right of it.
    const int a = int(alignment);
    // Column is a % 3 and row is a / 3: a = 5 gives fx = 1 and fy = 0.5, so the box's right edge
    // meets the point at mid-height.
    const float fx = float(a % 3) * 0.5f, fy = 1.0f - float(a / 3) * 0.5f;
    const Vec2 extent = f->measure(text, size) + Vec2{2, 2};
    batch.drawText(*f, text, {at.x - fx * extent.x, at.y - fy * extent.y, extent.x, extent.y}, size, color, alignment,
                   false);
}

void TextLabel3D::drawAll(UiBatch& batch) {
    std::erase_if(enabled_, [](const Ref<TextLabel3D>& l) { return !l; });
    for (const auto& l : enabled_)
        if (l->isActiveAndEnabled()) l->draw(batch);
}

void TextLabel3D::onEnable() {
    enabled_.push_back(this);
    UiSystem::attach();
}

void TextLabel3D::onDisable() {
    std::erase_if(enabled_, [this](const Ref<TextLabel3D>& l) { return !l || l.get() == this; });
}

} // namespace zelvar::ui
