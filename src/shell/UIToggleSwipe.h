#pragma once
#include "engine/core/Component.h"
#include "engine/math/Vec3.h"

namespace ZelvarG {

/// A sliding switch: the knob glides to the on or off spot of the toggle on the same object.
class UIToggleSwipe : public zelvar::Component {
public:
    /// The moving knob.
    zelvar::Ref<zelvar::SceneObject> CM;
    zelvar::Vec3 TargetPosition;
    zelvar::Vec3 OffTargetPosition;
    zelvar::Vec3 OnTargetPosition;
    /// Smoothing time [s].
    float time = 0.1f;

    /// Aims the knob at the side the toggle is on (bound to the toggle's change in the scene).
    void ChangeSide();

    void start() override { ChangeSide(); }
    void update() override;

private:
    zelvar::Vec3 velocity_;
};

} // namespace ZelvarG
