#include "engine/ui/Graphic.h"

namespace zelvar::ui {

Rgba Graphic::drawColor() const {
    Rgba c = color * tint_;
    // Fades may run alpha past 1; it shows as opaque.
    c.a = MathUtil::clamp01(c.a);
    return c;
}

} // namespace zelvar::ui
