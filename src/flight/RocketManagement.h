#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zelvar {
class SceneObject;
}

namespace ZelvarG {

/// The flight scene's clock and recentring. For now only its class-level state: the clock's
/// behaviour (warp selector, recentring, analytic warp) joins it later.
class RocketManagement : public zelvar::Component {
public:
    /// Simulation-speed factor in force: 1 normal, 0 paused, otherwise the warp factor.
    static inline float SimulationTime = 1.0f;
    /// Warp factor the player has chosen; copied into SimulationTime when not paused.
    static inline float actualSimulationTime = 1.0f;
    /// The spacecraft the player flies.
    static inline zelvar::Ref<zelvar::SceneObject> RocketFocused;

    static void resetStatics() {
        SimulationTime = 1.0f;
        actualSimulationTime = 1.0f;
        RocketFocused.reset();
    }
};

} // namespace ZelvarG
