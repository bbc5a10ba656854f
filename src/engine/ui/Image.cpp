/*
 * Turns an image into quads for the batch. A sliced image with a texture becomes a grid of up to
 * nine quads and ignores the fill settings; anything else, including a sliced image with no
 * texture, becomes one quad that carries the fill. Both paths end in the same helper, which sends
 * a rectangle or four corners depending on the transform.
 */
#include "engine/ui/Image.h"

#include "engine/render/Texture.h"
#include "engine/render/UiBatch.h"

#include <algorithm>

namespace zelvar::ui {

namespace {
void quad(UiBatch& batch, const Affine2& toScreen, const Rect& r, const Rect& uv, Rgba c,
          const std::shared_ptr<Texture>& tex, const Rect& clip, const QuadFill& fill = {}) {
    if (toScreen.axisAligned()) {
        batch.drawQuad(toScreen.bounds(r), uv, c, tex, clip, fill);
    } else {
        // Once the element is turned, its bounding box is larger than the element, so the corners
        // are sent instead.
        Vec2 corners[4];
        toScreen.corners(r, corners);
        batch.drawQuad(corners, uv, c, tex, clip, fill);
    }
}
} // namespace

void Image::drawSliced(UiBatch& batch, const Affine2& toScreen, const Rect& rect, const Rect& clip, Rgba c) const {
    const float tw = float(std::max(1, texture->width())), th = float(std::max(1, texture->height()));
    const float ppu = pixelsPerUnit > 0.0f ? pixelsPerUnit : 1.0f;
    // Corners shrink together when the rectangle is smaller than they are.
    float l = border.x / ppu, b = border.y / ppu, r = border.z / ppu, t = border.w / ppu;
    // Borders of 20 and 20 in a rectangle 30 wide give kx = 0.75 and sides of 15, so the columns
    // meet without crossing. The uv cuts below keep the full border, so corners are scaled down,
    // not cropped.
    const float kx = l + r > rect.width ? rect.width / (l + r) : 1.0f;
    const float ky = b + t > rect.height ? rect.height / (b + t) : 1.0f;
    l *= kx, r *= kx, b *= ky, t *= ky;
    const float xs[4] = {rect.xMin(), rect.xMin() + l, rect.xMax() - r, rect.xMax()};
    const float ys[4] = {rect.yMin(), rect.yMin() + b, rect.yMax() - t, rect.yMax()};
    const float us[4] = {uvRect.xMin(), uvRect.xMin() + border.x / tw, uvRect.xMax() - border.z / tw, uvRect.xMax()};
    const float vs[4] = {uvRect.yMin(), uvRect.yMin() + border.y / th, uvRect.yMax() - border.w / th, uvRect.yMax()};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            // Skips cells with no area, such as the middle column when the corners use up the
            // width.
            if (!(xs[i + 1] > xs[i]) || !(ys[j + 1] > ys[j])) continue;
            quad(batch, toScreen, {xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]},
                 {us[i], vs[j], us[i + 1] - us[i], vs[j + 1] - vs[j]}, c, texture, clip);
        }
}

void Image::draw(UiBatch& batch, const Affine2& toScreen, const Rect& rect, const Rect& clip) {
    if (type == ImageType::Sliced && texture) {
        drawSliced(batch, toScreen, rect, clip, drawColor());
        return;
    }
    QuadFill fill;
    // Converted by number, so FillMethod and QuadFill::Method must keep their values in the same
    // order.
    fill.method = QuadFill::Method(int(fillMethod));
    fill.amount = MathUtil::clamp01(fillAmount);
    fill.origin = fillOrigin;
    fill.clockwise = fillClockwise;
    quad(batch, toScreen, rect, uvRect, drawColor(), texture, clip, fill);
}

} // namespace zelvar::ui
