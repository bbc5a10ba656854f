#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zelvar {
class SceneObject;
}

namespace ZelvarG {

class DropNotDown;
class PartGravity;

/// The flight scene's clock and sense of place, on "Spacecrafts": the simulation-speed factor,
/// the warp selector, and the recentring that keeps the focused craft near the origin by moving
/// the universe ("Zelvar_Universe", see Universe) and the other crafts around it. Under fast
/// warp a focused craft on a stable orbit is moved analytically along it.
class RocketManagement : public zelvar::Component {
public:
    /// Simulation-speed factor in force: 1 normal, 0 paused, otherwise the warp factor.
    static inline float SimulationTime = 1.0f;
    /// Warp factor the player has chosen; copied into SimulationTime when not paused.
    static inline float actualSimulationTime = 1.0f;
    /// The spacecraft the player flies.
    static inline zelvar::Ref<zelvar::SceneObject> RocketFocused;

    /// "Zelvar_Universe", found at creation.
    zelvar::Ref<zelvar::SceneObject> Universe;
    /// Per-axis distance from the origin at which everything is shifted back [m].
    float Threshold = 10000.0f;
    /// The warp-step selector (its value is the step index).
    zelvar::Ref<DropNotDown> smD;

    /// Warp factor of each selector index.
    static constexpr float kWarpSteps[6] = {1, 3, 5, 10, 100, 1000};

    /// The warp buttons: +1 up (wrapping to 1x after the last step), −1 down (stopping at 1x).
    /// Refused inside an atmosphere.
    void ChangeSimulationTime(int add);
    /// The focused craft is above its planet's atmosphere.
    bool AllowChangeInSimulationTime() const;
    /// Puts the selector on step `index` (0 to 5) and the chosen factor with it; a step above
    /// 0 is refused as the warp buttons are. True when the step is in force.
    bool SetWarpStep(int index);
    /// The selector's step index (0 without a selector).
    int WarpStep() const;

    void awake() override;
    void update() override;
    void fixedUpdate() override;

    static void resetStatics() {
        SimulationTime = 1.0f;
        actualSimulationTime = 1.0f;
        RocketFocused.reset();
    }

private:
    void normalStep(zelvar::SceneObject& focused, PartGravity& g);
    void stableOrbitStep(zelvar::SceneObject& focused, PartGravity& g);
};

} // namespace ZelvarG
