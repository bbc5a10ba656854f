#pragma once
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace zelvar::ui {

/// A control that runs its listeners when a press is released over it.
class Button : public Selectable {
public:
    UiEvent<> onClick;

    /// Runs the listeners as a click would (when interactable).
    void press();

    unsigned pointerHandlers() const override { return Selectable::pointerHandlers() | kPointerClick; }
    void onPointerClick(PointerEvent& e) override;
};

} // namespace zelvar::ui
