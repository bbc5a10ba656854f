#pragma once
#include "engine/core/Component.h"
#include "engine/math/Rgba.h"

namespace zelvar::ui {

class Graphic;

/// Base of the controls a pointer can press (button, slider, toggle, input field): the
/// interactable flag, colour feedback on hover and press, and selection by the event system.
/// Controls answer the left mouse button and fingers; the other mouse buttons pass them by.
class Selectable : public Component {
public:
    bool interactable = true;
    /// Tinted for feedback; nullptr: the graphic on the same object.
    Ref<Graphic> targetGraphic;
    Rgba normalColor = Rgba::white();
    Rgba highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Rgba pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Rgba disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    Graphic* tintedGraphic() const;
    bool isPressed() const { return pressed_ > 0; }
    bool isHovered() const { return hovered_ > 0; }
    bool isSelected() const { return selected_; }

    /// The event system made it (or something else) the selected control.
    virtual void onSelect() { selected_ = true; }
    virtual void onDeselect() { selected_ = false; }

    unsigned pointerHandlers() const override { return kPointerDown | kPointerUp | kPointerEnter | kPointerExit; }
    void onPointerDown(PointerEvent& e) override;
    void onPointerUp(PointerEvent& e) override;
    void onPointerEnter(PointerEvent& e) override;
    void onPointerExit(PointerEvent& e) override;
    void lateUpdate() override { applyTint(); }
    void onDisable() override;

    /// The left mouse button or a finger.
    static bool isPrimary(const PointerEvent& e) { return e.pointerId >= -1; }

protected:
    /// Pressed, hovered and interactable mapped to a tint on the target graphic.
    void applyTint();

private:
    int pressed_ = 0;
    int hovered_ = 0;
    bool selected_ = false;
};

} // namespace zelvar::ui
