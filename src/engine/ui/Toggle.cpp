/*
 * A primary click on an interactable toggle goes through setIsOn, which ignores an unchanged value
 * and switches the graphic before calling listeners.
 */
#include "engine/ui/Toggle.h"

#include "engine/ui/Graphic.h"

namespace zelvar::ui {

void Toggle::setIsOn(bool on) {
    if (on == isOn_) return;
    isOn_ = on;
    showGraphic();
    onValueChanged.invoke(on);
}

void Toggle::setIsOnWithoutNotify(bool on) {
    isOn_ = on;
    showGraphic();
}

void Toggle::onPointerClick(PointerEvent& e) {
    if (isPrimary(e) && interactable) setIsOn(!isOn_);
}

void Toggle::showGraphic() {
    if (Graphic* g = graphic.get()) g->setEnabled(isOn_);
}

} // namespace zelvar::ui
