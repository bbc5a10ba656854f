#pragma once
#include "engine/core/Component.h"
#include "engine/math/Rect.h"
#include "engine/math/Rgba.h"
#include "engine/ui/Affine2.h"

namespace zelvar {
class UiBatch;
}

namespace zelvar::ui {

/// Something a canvas draws for an element: a picture or a text. The canvas hands it the
/// element's rectangle and where that lands on the screen.
class Graphic : public Component {
public:
    Graphic() { markKind(kKindGraphic); }
    Graphic(const Graphic&) = default;
    Rgba color = Rgba::white();
    /// Takes part in the event system's hit tests (and so blocks what lies behind).
    bool raycastTarget = true;

    /// Drawn colour: color times the tint a control puts on it.
    Rgba drawColor() const;
    /// A multiplier for color that controls use for hover and press feedback.
    void setTint(Rgba tint) { tint_ = tint; }
    Rgba tint() const { return tint_; }

    /// Adds the element's quads; `rect` is in the element's own space [canvas units], `clip` in
    /// screen pixels.
    virtual void draw(UiBatch& batch, const Affine2& toScreen, const Rect& rect, const Rect& clip) = 0;

private:
    Rgba tint_ = Rgba::white();
};

} // namespace zelvar::ui
