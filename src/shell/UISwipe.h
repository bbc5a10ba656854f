#pragma once
#include "engine/core/Component.h"

namespace zelvar {
class Animator;
}

namespace ZelvarG {

/// A toggle with a drawer: the marker image sits below or above its spot with the toggle, and
/// FUp/FDown run the drawer's controller for a second before parking the drawer (the first
/// child) open or shut.
class UISwipe : public zelvar::Component {
public:
    /// The drawer's animation controller.
    zelvar::Ref<zelvar::Animator> a;
    /// The marker moved by Swipe.
    zelvar::Ref<zelvar::SceneObject> Image;

    /// Marker to (0, -10, 0) with the toggle on, (0, 10, 0) with it off.
    void Swipe();
    void FUp();
    void FUp2();
    void FDown();
    void FDown2();

    void start() override;
};

} // namespace ZelvarG
