/*
 * Fires onClick for primary pointer clicks and direct press() calls alike.
 */
#include "engine/ui/Button.h"

namespace zelvar::ui {

void Button::press() {
    if (interactable && isActiveAndEnabled()) onClick.invoke();
}

void Button::onPointerClick(PointerEvent& e) {
    if (isPrimary(e)) press();
}

} // namespace zelvar::ui
