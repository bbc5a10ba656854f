#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vec3.h"

namespace zelvar {
class SceneObject;
}

namespace ZelvarG {

/// The trash can of the assembly building: grows and opens its lid while the pointer is over
/// it, and deletes the dragged part dropped on it, then hides until the interface shows it again.
class TrashCanRAU : public zelvar::Component {
public:
    float defaultSize = 1.0f;
    float pressedSize = 1.3f;
    float defaultZAngle = 0.0f;  ///< [deg]
    float pressedZAngle = 45.0f; ///< [deg]
    /// Smoothing time of the scale and the lid [s].
    float time = 0.1f;
    zelvar::Ref<zelvar::SceneObject> ScaleTransform;
    /// The lid, turned about its z axis.
    zelvar::Ref<zelvar::SceneObject> TrashTamp;
    float targetSize = 1.0f;
    float targetZAngle = 0.0f; ///< [deg]
    zelvar::Vec3 velocity;
    float yVelocity = 0.0f;

    /// Pressed (true) or resting (false) targets.
    void SwipeDirection(bool y);
    /// Deletes the selected part when the pointer is over the interface.
    void CheckStatus();

    unsigned pointerHandlers() const override {
        return zelvar::kPointerEnter | zelvar::kPointerExit | zelvar::kPointerUp;
    }
    void onPointerEnter(zelvar::PointerEvent& e) override;
    void onPointerExit(zelvar::PointerEvent& e) override;
    void onPointerUp(zelvar::PointerEvent& e) override;
    void onEnable() override;
    void update() override;
};

} // namespace ZelvarG
