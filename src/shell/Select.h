#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zelvar {
class SceneObject;
}

namespace ZelvarG {

/// A row of options of which the player picks one; the choice goes to the settings manager.
class Select : public zelvar::Component {
public:
    /// Its children are the options, in order.
    zelvar::Ref<zelvar::SceneObject> Options;
    /// The marker moved onto the chosen option. It takes the option's placement, so its parent
    /// must lay out like Options (a sibling of Options filling the same rectangle).
    zelvar::Ref<zelvar::SceneObject> Selector;
    /// The option currently marked.
    zelvar::Ref<zelvar::SceneObject> SelectedOption;
    /// Position of the chosen option.
    int value = 0;
    /// The setting changed: 0 quality, 2 frame rate, 3 language; other values change nothing.
    int graphics = 0;

    /// Chooses the option at `position` and passes it on to "SettingsManager".
    void SetValue(int position);

    void update() override;
};

} // namespace ZelvarG
