/*
 * Counts the pointers pressing and hovering over a control and turns the counts into a tint, with
 * disabled winning over pressed, and pressed over hovered.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"

namespace zelvar::ui {

Graphic* Selectable::tintedGraphic() const { return targetGraphic ? targetGraphic.get() : getComponent<Graphic>(); }

void Selectable::onPointerDown(PointerEvent& e) {
    if (!isPrimary(e)) return;
    ++pressed_;
    applyTint();
}

void Selectable::onPointerUp(PointerEvent& e) {
    // onDisable() zeroes the counts, so a release can arrive for a press no longer counted; the
    // check keeps the count from going negative.
    if (!isPrimary(e) || pressed_ == 0) return;
    --pressed_;
    applyTint();
}

void Selectable::onPointerEnter(PointerEvent&) {
    ++hovered_;
    applyTint();
}

void Selectable::onPointerExit(PointerEvent&) {
    if (hovered_ > 0) --hovered_;
    applyTint();
}

void Selectable::onDisable() {
    pressed_ = hovered_ = 0;
    if (Graphic* g = tintedGraphic()) g->setTint(Rgba::white());
}

void Selectable::applyTint() {
    Graphic* g = tintedGraphic();
    if (!g) return;
    if (!interactable) g->setTint(disabledColor);
    else if (isPressed()) g->setTint(pressedColor);
    else if (isHovered()) g->setTint(highlightedColor);
    else g->setTint(normalColor);
}

} // namespace zelvar::ui
