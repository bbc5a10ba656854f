#pragma once
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace zelvar::ui {

class Graphic;

/// An on/off control flipped by a click; its graphic (a check mark) shows while it is on.
class Toggle : public Selectable {
public:
    /// Shown while on; nullptr: nothing to show.
    Ref<Graphic> graphic;
    UiEvent<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    /// Sets the state; listeners hear of a change.
    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on);

    unsigned pointerHandlers() const override { return Selectable::pointerHandlers() | kPointerClick; }
    void onPointerClick(PointerEvent& e) override;
    void onEnable() override { showGraphic(); }
    // Again at start: a scene built in code sets the graphic after adding the toggle.
    void start() override { showGraphic(); }

private:
    void showGraphic();
    bool isOn_ = false;
};

} // namespace zelvar::ui
