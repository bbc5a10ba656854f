#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vec3.h"

#include <vector>

namespace zelvar {
class LineRenderer;
class SceneObject;
} // namespace zelvar

namespace ZelvarG {

class PartGravity;

/// Draws the focused craft's trajectory predicted by stepping its motion under the nearest
/// planet's gravity.
class Zelvar : public zelvar::Component {
public:
    zelvar::Ref<zelvar::LineRenderer> lr;
    /// Seconds per prediction step [s].
    float TimeScale = 1.0f;
    /// Number of predicted points.
    int limit = 100;
    zelvar::Ref<zelvar::SceneObject> rocket;
    zelvar::Ref<PartGravity> rocketG;
    /// The predicted points (world positions).
    std::vector<zelvar::Vec3> vectorzinho;
    static constexpr float g = 6.67408e-11f;

    void OrbitCalc();
    /// `limit` points from p with velocity v [m/s] around a body of mass M [kg] at P.
    static std::vector<zelvar::Vec3> Predict(zelvar::Vec3 p, zelvar::Vec3 v, zelvar::Vec3 P, float M, float TimeScale, int limit);

    void awake() override;
    void update() override { OrbitCalc(); }
};

} // namespace ZelvarG
