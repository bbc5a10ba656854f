#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zelvar {
class SceneObject;
namespace ui {
class Slider;
}
} // namespace zelvar

namespace ZelvarG {

/// A small pop-up that picks the quality level with a slider.
class ClosePopUp : public zelvar::Component {
public:
    /// The pop-up, hidden at the start.
    zelvar::Ref<zelvar::SceneObject> PSC;
    /// 0..1, a fifth per quality level.
    zelvar::Ref<zelvar::ui::Slider> quality;

    /// Applies the slider's quality level (value × 5, halves to even) through "SettingsManager".
    void SetQuality();
    /// Shows the pop-up; its AnimatedWindow, when it has one, opens it.
    void EnablePSC();

    /// The quality level a slider value stands for.
    static int levelFor(float sliderValue);

    void start() override;
};

} // namespace ZelvarG
