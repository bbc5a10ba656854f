#pragma once
#include "engine/core/Component.h"
#include "engine/math/Rgba.h"
#include "engine/math/Vec3.h"

namespace zelvar::ui {
class Image;
}

namespace ZelvarG {

/// A slider handle that swells and recolours its fill while held.
class UISliderSmooth : public zelvar::Component {
public:
    zelvar::Rgba defaultColor = zelvar::Rgba::white();
    zelvar::Rgba pressedColor = zelvar::Rgba::white();
    zelvar::Ref<zelvar::ui::Image> fill;
    float defaultSize = 1.0f;
    float pressedSize = 1.3f;
    /// What swells; the object itself when not set.
    zelvar::Ref<zelvar::SceneObject> ScaleTransform;
    float targetSize = 1.0f;
    /// Smoothing time [s].
    float time = 0.1f;

    /// Pressed size when y, resting size otherwise.
    void SwipeDirection(bool y);

    unsigned pointerHandlers() const override { return zelvar::kPointerDown | zelvar::kPointerUp; }
    void onPointerDown(zelvar::PointerEvent&) override;
    void onPointerUp(zelvar::PointerEvent&) override;
    void update() override;

private:
    zelvar::Vec3 velocity_;
};

} // namespace ZelvarG
