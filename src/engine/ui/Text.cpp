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

Text::Fit Text::fitIn(Vec2 box) const {
    if (!shrinkToFit || text.empty()) return {fontSize, wrap};
    Font* f = resolvedFont();
    const float k = canvasScale();
    if (!f || !(k > 0.0f)) return {fontSize, wrap};
    const float floor = std::min(minFontSize, fontSize);
    const float width = std::max(box.x, 0.0f), height = box.y;
    if (!wrap) {
        // One line: smaller until it is narrow enough. Glyph advances snap to whole pixels, so
        // a line does not shrink exactly with its size: measure again after each step.
        float size = fontSize;
        for (int i = 0; i < 8; ++i) {
            const float w = f->measure(text, size * k).x / k;
            if (!(w > width)) return {size, false};
            if (size <= floor) break;
            size = std::max(floor, size * width / w * 0.98f);
        }
        // Even at the floor the line is too long: more lines, if the box has room for them.
        if (height < 2.0f * f->metrics(floor * k).lineHeight / k) return {floor, false};
    }
    for (float size = fontSize;;) {
        const Vec2 m = wrappedExtent(*f, size, width);
        if (!(m.x > width) && !(m.y > height)) return {size, true};
        if (size <= floor) return {floor, true};
        // A word too wide sets the size directly; too many lines step it down.
        size = std::max(floor, m.x > width ? size * width / m.x * 0.98f : size * 0.94f);
    }
}

Vec2 Text::wrappedExtent(Font& f, float size, float width) const {
    const float k = canvasScale();
    Vec2 m = f.measure(text, size * k, width * k) / k;
    // Lines break between words; a word wider than the box would be cut inside, so it counts
    // at its whole width.
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of(" \n", start);
        if (end == std::string::npos) end = text.size();
        if (end > start) m.x = std::max(m.x, f.measure(std::string_view(text).substr(start, end - start), size * k).x / k);
        start = end + 1;
    }
    return m;
}

float Text::drawnSize(float width) const { return fitIn({width, 1e9f}).size; }

Vec2 Text::drawnExtent(Vec2 box) const {
    Font* f = resolvedFont();
    const float k = canvasScale();
    if (!f || !(k > 0.0f) || text.empty()) return {};
    const Fit fit = fitIn(box);
    if (fit.wrap) return wrappedExtent(*f, fit.size, std::max(box.x, 0.0f));
    return f->measure(text, fit.size * k) / k;
}

void Text::draw(UiBatch& batch, const Affine2& toScreen, const Rect& rect, const Rect& clip) {
    if (text.empty()) return;
    Font* f = resolvedFont();
    if (!f) return;
    const float sx = toScreen.xAxis.magnitude(), sy = toScreen.yAxis.magnitude();
    if (!(sx > 1e-6f) || !(sy > 1e-6f)) return;
    const Rgba c = drawColor();
    const Fit fit = fitIn({rect.width, rect.height});
    const float size = fit.size;
    if (toScreen.axisAligned()) {
        batch.drawText(*f, text, toScreen.bounds(rect), size * sy, c, alignment, fit.wrap, clip);
        return;
    }
    // Turned text: lay it out upright in pixels, then carry each glyph's corners through the map.
    f->layout(text, {0, 0, rect.width * sx, rect.height * sy}, size * sy, alignment, fit.wrap, layout_);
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
