/*
 * Turns quads and laid-out text into one vertex list, one index list and a run of draw commands.
 * Both drawQuad() forms and the glyph loop end in push(), which extends the last command or opens
 * a new one. Clip, fill and texture slot travel in the vertices, so quads that differ in them can
 * share a command.
 */
#include "engine/render/UiBatch.h"

#include "engine/render/Image.h"
#include "engine/render/Texture.h"

#include <algorithm>

namespace zelvar {

void UiBatch::clear() {
    vertices_.clear();
    indices_.clear();
    commands_.clear();
    blend_ = BlendMode::Alpha;
}

void UiBatch::drawQuad(const Rect& rect, const Rect& uv, Rgba color, const std::shared_ptr<Texture>& texture,
                       const Rect& clip, const QuadFill& fill) {
    const Vec2 c[4] = {{rect.x, rect.y}, {rect.x, rect.yMax()}, {rect.xMax(), rect.yMax()}, {rect.xMax(), rect.y}};
    push(c, uv, color, texture, clip, fill);
}

void UiBatch::drawQuad(const Vec2 corners[4], const Rect& uv, Rgba color, const std::shared_ptr<Texture>& texture,
                       const Rect& clip, const QuadFill& fill) {
    push(corners, uv, color, texture, clip, fill);
}

void UiBatch::push(const Vec2 c[4], const Rect& uv, Rgba color, const std::shared_ptr<Texture>& texture,
                   const Rect& clip, const QuadFill& fill) {
    if (color.a <= 0.0f) return;
    if (fill.method != QuadFill::Method::None && fill.amount <= 0.0f) return;
    if (clip.empty()) return;
    // A copy, because a quad without a texture swaps its own coordinates for those of the white
    // spot.
    Rect uvUsed = uv;
    // Plain quads sample the atlas's white spot so that panels and their text share a batch.
    const std::shared_ptr<Texture>& tex = texture ? texture : Font::whiteTexel(uvUsed);
    // Icons each with their own texture still share a draw, up to kMaxTextures of them.
    size_t slot = 0;
    // Only the last command may grow, which keeps the drawing order: blends A, B, A give three
    // commands.
    bool fits = !commands_.empty() && commands_.back().blend == blend_;
    if (fits) {
        auto& ts = commands_.back().textures;
        slot = size_t(std::find(ts.begin(), ts.end(), tex) - ts.begin());
        if (slot == ts.size()) {
            if (ts.size() < kMaxTextures) ts.push_back(tex);
            else fits = false;
        }
    }
    // Reached on the first quad, on a blend change, or when a ninth texture would join a full
    // command.
    if (!fits) {
        Command cmd;
        cmd.texture = tex;
        cmd.textures = {tex};
        cmd.blend = blend_;
        cmd.firstIndex = uint32_t(indices_.size());
        commands_.push_back(std::move(cmd));
        slot = 0;
    }
    // Taken before the corners are added: the third quad has base 8 and indices 8, 9, 10 and 8,
    // 10, 11.
    const uint32_t base = uint32_t(vertices_.size());
    const uint8_t r = Image::toByte(color.r), g = Image::toByte(color.g), b = Image::toByte(color.b),
                  a = Image::toByte(color.a);
    const Rect& t = uvUsed;
    const float uvs[4][2] = {{t.x, t.y}, {t.x, t.yMax()}, {t.xMax(), t.yMax()}, {t.xMax(), t.y}};
    const float local[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    const float fm = float(int(fill.method)), fa = std::clamp(fill.amount, 0.0f, 1.0f);
    for (int k = 0; k < 4; ++k) {
        vertices_.push_back(Vertex{c[k].x, c[k].y, uvs[k][0], uvs[k][1], r, g, b, a, local[k][0], local[k][1],
                                   {clip.xMin(), clip.yMin(), clip.xMax(), clip.yMax()},
                                   {fm, fa, float(fill.origin), fill.clockwise ? 1.0f : 0.0f}, float(slot)});
    }
    indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    // Indices are appended in step, so the last command's range ends exactly at the end of
    // indices_.
    commands_.back().indexCount += 6;
}

Vec2 UiBatch::drawText(Font& font, std::string_view utf8, const Rect& rect, float size, Rgba color, TextAnchor alignment,
                       bool wrap, const Rect& clip) {
    // scratch_ is reused by each call, so its layout lasts only until the next one.
    font.layout(utf8, rect, size, alignment, wrap, scratch_);
    drawText(scratch_, color, clip);
    return scratch_.size;
}

void UiBatch::drawText(const TextLayout& layout, Rgba color, const Rect& clip, Vec2 offset) {
    for (const GlyphQuad& q : layout.quads) {
        const auto& page = Font::atlasPage(q.page);
        if (!page) continue;
        Rect r{q.rect.x + offset.x, q.rect.y + offset.y, q.rect.width, q.rect.height};
        // Skips glyphs wholly outside the clip; those partly inside go in whole with the clip
        // rectangle in their vertices. The offset moves the glyphs, not the clip.
        if (!r.overlaps(clip)) continue;
        drawQuad(r, q.uv, color, page, clip);
    }
}

} // namespace zelvar
