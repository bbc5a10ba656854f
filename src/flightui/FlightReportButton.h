#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zelvar {
class SceneObject;
}

namespace ZelvarG {

/// Shows a "Flight report" button over the pause menu and the mission-failed window: while the
/// game is paused, and once the focused craft is lost.
class FlightReportButton : public zelvar::Component {
public:
    /// The button (on a canvas in front of the shell's windows).
    zelvar::Ref<zelvar::SceneObject> button;

    void update() override;
};

} // namespace ZelvarG
