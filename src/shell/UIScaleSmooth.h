#pragma once
#include "engine/core/Component.h"
#include "engine/math/Vec3.h"

namespace ZelvarG {

/// A button that swells (and optionally turns half round) while pressed or hovered.
class UIScaleSmooth : public zelvar::Component {
public:
    float defaultSize = 1.0f;
    float pressedSize = 1.3f;
    /// Smoothing time [s].
    float time = 0.1f;
    /// What swells; the object itself when not set.
    zelvar::Ref<zelvar::SceneObject> ScaleTransform;
    /// Also turn about z to targetRot.
    bool Rotate = false;
    /// Swell on hover instead of on press.
    bool ScaleWhenHover = false;
    float targetSize = 1.0f;
    /// [deg]
    float targetRot = 0.0f;

    /// Pressed look when y, resting look otherwise (for interface events bound in the scene).
    void SwipeDirection(bool y);

    unsigned pointerHandlers() const override {
        return zelvar::kPointerDown | zelvar::kPointerUp | zelvar::kPointerEnter | zelvar::kPointerExit;
    }
    void onPointerDown(zelvar::PointerEvent&) override;
    void onPointerUp(zelvar::PointerEvent&) override;
    void onPointerEnter(zelvar::PointerEvent&) override;
    void onPointerExit(zelvar::PointerEvent&) override;
    void onDisable() override;
    void update() override;

private:
    zelvar::SceneObject* target() const;
    zelvar::Vec3 scaleVelocity_;
    float rotVelocity_ = 0.0f;
};

} // namespace ZelvarG
