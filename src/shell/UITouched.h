#pragma once
#include "engine/core/Component.h"

namespace ZelvarG {

/// Decides once per frame whether the pointer is on the interface rather than the scene, for
/// the tools and cameras that must not react to touches meant for a control.
class UITouched : public zelvar::Component {
public:
    /// The pointer is over an interface element in this frame.
    static inline bool UIT = false;
    /// The current press began over an interface element; cleared after the frame of its release.
    static inline bool UITD = false;
    /// UIT before the latest check.
    static inline bool LastUIT = false;

    /// Updates the three flags; may run more than once a frame.
    static void CheckUITouched();
    /// The interface has an element under the primary pointer's screen position.
    static bool IsPointerOverUIObject();
    static void resetStatics() { UIT = UITD = LastUIT = false; }

    void update() override { CheckUITouched(); }
};

} // namespace ZelvarG
