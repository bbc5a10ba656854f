#pragma once
#include "engine/math/Rect.h"
#include "engine/math/Vec4.h"
#include "engine/ui/Graphic.h"

#include <memory>

namespace zelvar {
class Texture;
}

namespace zelvar::ui {

enum class FillMethod { None, Horizontal, Vertical, Radial360 };
/// Simple stretches the picture over the rectangle; Sliced keeps the corners of the texture at
/// their size and stretches only the edges and the middle (rounded panels of any size).
enum class ImageType { Simple, Sliced };

/// A picture: a plain colour, or a texture (a sprite is a texture with its uv rectangle),
/// tinted by color, optionally showing only a filled fraction.
class Image : public Graphic {
public:
    std::shared_ptr<Texture> texture;
    /// The part of the texture shown (0..1, v up).
    Rect uvRect{0, 0, 1, 1};
    ImageType type = ImageType::Simple;
    /// Sliced: the corner sizes left, bottom, right, top [texture pixels].
    Vec4 border;
    /// Sliced: texture pixels per canvas unit.
    float pixelsPerUnit = 1.0f;
    /// Fills apply to simple images.
    FillMethod fillMethod = FillMethod::None;
    /// Shown fraction, 0..1.
    float fillAmount = 1.0f;
    /// Horizontal: 0 from the left, 1 from the right. Vertical: 0 from the bottom, 1 from the top.
    /// Radial360: where the sweep starts, 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    bool fillClockwise = true;

    void draw(UiBatch& batch, const Affine2& toScreen, const Rect& rect, const Rect& clip) override;

private:
    void drawSliced(UiBatch& batch, const Affine2& toScreen, const Rect& rect, const Rect& clip, Rgba c) const;
};

} // namespace zelvar::ui
