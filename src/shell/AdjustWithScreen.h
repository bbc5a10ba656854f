#pragma once
#include "engine/core/Component.h"

namespace ZelvarG {

/// Pushes two side pieces out to the edges of a screen of any aspect.
class AdjustWithScreen : public zelvar::Component {
public:
    zelvar::Ref<zelvar::SceneObject> Left;
    zelvar::Ref<zelvar::SceneObject> Right;
    /// The safe area's width when it was applied [px].
    float scale = 0.0f;

    void start() override;
};

} // namespace ZelvarG
