#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vec2.h"

namespace zelvar {
class SceneObject;
}

namespace ZelvarG {

/// Merges the on-screen joystick knob and the keyboard axes ("Horizontal", "Vertical") into one
/// two-axis attitude input.
class HandleInput : public zelvar::Component {
public:
    ~HandleInput() override;

    /// The joystick knob; its local position is the deflection [interface units, 128 full].
    zelvar::Ref<zelvar::SceneObject> HandleTransform;
    /// The merged input, about −1 to 1 per axis.
    zelvar::Vec2 Torque;

    /// The merge rule for keyboard axes k and knob h (already divided by 128).
    static zelvar::Vec2 merge(zelvar::Vec2 k, zelvar::Vec2 h);

    void update() override;
};

} // namespace ZelvarG
