#pragma once
#include "engine/math/Rect.h"
#include "engine/math/Rgba.h"
#include "engine/math/Vec2.h"
#include "engine/render/Font.h"
#include "engine/render/Shader.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace zelvar {

class Texture;

/// How much of a quad shows (interface pictures with a fill amount).
struct QuadFill {
    enum class Method { None, Horizontal, Vertical, Radial360 };
    Method method = Method::None;
    /// Shown fraction, 0..1.
    float amount = 1.0f;
    /// Horizontal: 0 from the left, 1 from the right. Vertical: 0 from the bottom, 1 from the top.
    /// Radial360: where the sweep starts, 0 bottom, 1 right, 2 top, 3 left.
    int origin = 0;
    /// Radial sweep direction.
    bool clockwise = true;
};

/// The 2D layer under the interface: textured, tinted quads in screen pixels (origin at the
/// bottom left, y up), drawn in the order given and batched while the blend stays the same and
/// the run needs no more than kMaxTextures textures. Each quad may carry a clipping rectangle (also in screen pixels) and a fill.
/// Filled on the CPU; the renderer draws and clears it each frame.
class UiBatch {
public:
    /// One corner of a quad as the GPU gets it.
    struct Vertex {
        float x, y;
        float u, v;
        uint8_t r, g, b, a;
        float localX, localY;         ///< 0..1 across the quad, for fills
        float clip[4];                ///< xMin, yMin, xMax, yMax [px]
        float fill[4];                ///< method, amount, origin, clockwise
        float slot;                   ///< which of its command's textures
    };
    /// Textures one command may draw from.
    static constexpr size_t kMaxTextures = 8;
    /// A run of quads sharing the blend and up to kMaxTextures textures.
    struct Command {
        /// The first of `textures`.
        std::shared_ptr<Texture> texture;
        std::vector<std::shared_ptr<Texture>> textures;
        BlendMode blend = BlendMode::Alpha;
        uint32_t firstIndex = 0;
        uint32_t indexCount = 0;
    };

    /// An axis-aligned quad. A null texture draws the plain colour (and batches with text).
    void drawQuad(const Rect& rect, const Rect& uv, Rgba color, const std::shared_ptr<Texture>& texture = nullptr,
                  const Rect& clip = Rect::infinite(), const QuadFill& fill = {});
    /// Any four corners in the order bottom-left, top-left, top-right, bottom-right (turned interface elements).
    void drawQuad(const Vec2 corners[4], const Rect& uv, Rgba color, const std::shared_ptr<Texture>& texture = nullptr,
                  const Rect& clip = Rect::infinite(), const QuadFill& fill = {});
    /// A plain coloured rectangle.
    void drawRect(const Rect& rect, Rgba color, const Rect& clip = Rect::infinite()) {
        drawQuad(rect, {0, 0, 1, 1}, color, nullptr, clip);
    }
    /// Lays the text out in `rect` (size in pixels) and draws it; returns the laid-out extent [px].
    Vec2 drawText(Font& font, std::string_view utf8, const Rect& rect, float size, Rgba color,
                  TextAnchor alignment = TextAnchor::UpperLeft, bool wrap = true, const Rect& clip = Rect::infinite());
    /// Draws glyphs laid out before (Font::layout), moved by `offset` [px].
    void drawText(const TextLayout& layout, Rgba color, const Rect& clip = Rect::infinite(), Vec2 offset = {});

    /// Blend of the quads that follow (alpha by default; additive for glows and flares).
    void setBlend(BlendMode blend) { blend_ = blend; }
    BlendMode blend() const { return blend_; }

    void clear();
    bool empty() const { return vertices_.empty(); }
    size_t quadCount() const { return vertices_.size() / 4; }
    const std::vector<Vertex>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    const std::vector<Command>& commands() const { return commands_; }

private:
    void push(const Vec2 c[4], const Rect& uv, Rgba color, const std::shared_ptr<Texture>& texture, const Rect& clip,
              const QuadFill& fill);
    std::vector<Vertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<Command> commands_;
    TextLayout scratch_;
    BlendMode blend_ = BlendMode::Alpha;
};

} // namespace zelvar
