#pragma once
#include "engine/core/Component.h"

namespace zelvar::ui {

/// Clips the graphics of its element and everything below it to the element's rectangle (the
/// screen-aligned box around it when turned); hits outside it pass through. Scroll areas use it.
class RectMask : public Component {
public:
    RectMask() { markKind(kKindRectMask); }
    RectMask(const RectMask&) = default;
};

} // namespace zelvar::ui
