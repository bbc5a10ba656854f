#include "engine/ui/Image.h"

#include "engine/render/UiBatch.h"

namespace zelvar::ui {

void Image::draw(UiBatch& batch, const Affine2& toScreen, const Rect& rect, const Rect& clip) {
    QuadFill fill;
    fill.method = QuadFill::Method(int(fillMethod));
    fill.amount = MathUtil::clamp01(fillAmount);
    fill.origin = fillOrigin;
    fill.clockwise = fillClockwise;
    const Rgba c = drawColor();
    if (toScreen.axisAligned()) {
        batch.drawQuad(toScreen.bounds(rect), uvRect, c, texture, clip, fill);
    } else {
        Vec2 corners[4];
        toScreen.corners(rect, corners);
        batch.drawQuad(corners, uvRect, c, texture, clip, fill);
    }
}

} // namespace zelvar::ui
