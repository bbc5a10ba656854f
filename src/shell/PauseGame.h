#pragma once
#include "engine/core/Component.h"

namespace ZelvarG {

/// Stops and restarts game time for the controls bound to it.
class PauseGame : public zelvar::Component {
public:
    /// Time scale 0.
    void Pause();
    /// Time scale 1.
    void UnPause();
};

} // namespace ZelvarG
