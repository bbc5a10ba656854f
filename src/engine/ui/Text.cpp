#include "engine/ui/Text.h"

#include "engine/platform/Screen.h"
#include "engine/render/UiBatch.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace zelvar::ui {

namespace {
bool horizontallyCentred(TextAnchor a) {
    return a == TextAnchor::UpperCenter || a == TextAnchor::MiddleCenter || a == TextAnchor::LowerCenter;
}
bool rightAligned(TextAnchor a) {
    return a == TextAnchor::UpperRight || a == TextAnchor::MiddleRight || a == TextAnchor::LowerRight;
}
// Measuring at the size the canvas draws with keeps caret and glyphs in step.
float canvasScale() { return float(Screen::height) / 720.0f; }
} // namespace

Font* Text::resolvedFont() const {
    if (font) return font.get();
    return Font::defaultFont().get();
}

Vec2 Text::measure(std::string_view s) const {
    Font* f = resolvedFont();
    const float k = canvasScale();
    if (!f || !(k > 0.0f)) return {};
    return f->measure(s, fontSize * k) / k;
}

float Text::caretOffset(size_t index) const {
    index = std::min(index, text.size());
    const float before = measure(std::string_view(text).substr(0, index)).x;
    float width = 0.0f;
    if (auto* rt = getComponent<RectTransform>()) width = rt->rect().width;
    if (horizontallyCentred(alignment)) return (width - measure(text).x) * 0.5f + before;
    if (rightAligned(alignment)) return width - measure(text).x + before;
    return before;
}

float Text::drawnSize(float width) const {
    if (!shrinkToFit || wrap || text.empty()) return fontSize;
    Font* f = resolvedFont();
    const float k = canvasScale();
    if (!f || !(k > 0.0f)) return fontSize;
    float size = fontSize;
    // Glyph advances snap to whole pixels, so a line does not shrink exactly with its size:
    // measure again after each step.
    for (int i = 0; i < 8; ++i) {
        const float w = f->measure(text, size * k).x / k;
        if (!(w > width) || size < 1.0f) break;
        size *= std::max(width, 0.0f) / w * 0.98f;
    }
    return size;
}

void Text::draw(UiBatch& batch, const Affine2& toScreen, const Rect& rect, const Rect& clip) {
    if (text.empty()) return;
    Font* f = resolvedFont();
    if (!f) return;
    const float sx = toScreen.xAxis.magnitude(), sy = toScreen.yAxis.magnitude();
    if (!(sx > 1e-6f) || !(sy > 1e-6f)) return;
    const Rgba c = drawColor();
    const float size = drawnSize(rect.width);
    if (toScreen.axisAligned()) {
        batch.drawText(*f, text, toScreen.bounds(rect), size * sy, c, alignment, wrap, clip);
        return;
    }
    // Turned text: lay it out upright in pixels, then carry each glyph's corners through the map.
    f->layout(text, {0, 0, rect.width * sx, rect.height * sy}, size * sy, alignment, wrap, layout_);
    for (const GlyphQuad& q : layout_.quads) {
        const auto& page = Font::atlasPage(q.page);
        if (!page) continue;
        const Rect local{rect.x + q.rect.x / sx, rect.y + q.rect.y / sy, q.rect.width / sx, q.rect.height / sy};
        Vec2 corners[4];
        toScreen.corners(local, corners);
        batch.drawQuad(corners, q.uv, c, page, clip);
    }
}

} // namespace zelvar::ui
