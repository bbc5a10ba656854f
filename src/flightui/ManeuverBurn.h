#pragma once
#include "craft/ManeuverNode.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/DVec3.h"
#include "engine/math/Vec3.h"

#include <string>

namespace zelvar {
class SceneObject;
namespace ui {
class Text;
}
} // namespace zelvar

namespace ZelvarG {

/// The focused craft's next maneuver node as the flight view flies it, on "Spacecrafts": the
/// burn vector in world axes, the Δv still to give, the burn time and the time to the node.
///
/// Near the node, once the engines push, the node's goal is kept as the velocity the planned
/// orbit has at the node's time; the remaining burn is that velocity minus the one the craft's
/// present orbit has then. It therefore shrinks only by what the engines really change, and is
/// written back into the node, so the map's prediction and the world file follow the burn. The
/// node is done when the remaining Δv is spent or starts to grow again (an overshoot).
class ManeuverBurn : public zelvar::Component {
public:
    /// The flight view's node read-out and its panel (shown while there is a node).
    zelvar::Ref<zelvar::ui::Text> Readout;
    zelvar::Ref<zelvar::SceneObject> Panel;
    /// Controls shown only while there is a node to fly.
    zelvar::Ref<zelvar::SceneObject> WarpButton;
    /// Below this the burn is done [m/s].
    double doneBelow = 0.1;
    /// Engines pushing up to this long before the burn's start lock the goal [s].
    double lockBefore = 90.0;

    // What the last update found.
    bool hasNode = false;
    /// Remaining burn in world axes [m/s].
    zelvar::DVec3 burn;
    /// Where the burn points; kept when the remaining burn is too small to give a direction.
    zelvar::Vec3 direction;
    /// |burn| [m/s].
    double remaining = 0;
    /// At the current stage's full thrust [s]; infinite without thrust.
    double burnTime = 0;
    /// Until the node's middle [s]; negative once passed.
    double timeToNode = 0;
    /// The goal is kept (the burn has begun).
    bool locked = false;
    /// Nodes this component has finished.
    int nodesDone = 0;

    /// The burn vector of a node for a craft at (r, v) relative to a body of parameter `mu`: the
    /// coast to the node's time, then the node's components in the orbit's frame there [m/s].
    /// `rAt`, `vAt`: the state at the node.
    static zelvar::DVec3 NodeBurn(double mu, zelvar::DVec3 r, zelvar::DVec3 v, const ManeuverNode& node,
                                  zelvar::DVec3& rAt, zelvar::DVec3& vAt);
    /// The node's components of burn vector `b` for the orbit state (r, v) (the inverse of
    /// TrajectoryPrediction::burnVector).
    static void Components(zelvar::DVec3 r, zelvar::DVec3 v, zelvar::DVec3 b, ManeuverNode& node);
    /// "T-1m 05s" before the node, "T+12s" after it.
    static std::string Countdown(double secondsToNode);

    void update() override;

private:
    void clear();
    void show();
    /// Velocity the planned orbit has at the node's time, while locked [m/s].
    zelvar::DVec3 goal_;
    /// |burn| when the goal was kept, and the least since [m/s].
    double lockedAt_ = 0, least_ = 0;
    /// The components written back last frame: others mean the player edited the node.
    ManeuverNode written_;
    zelvar::Ref<zelvar::SceneObject> craft_;
};

} // namespace ZelvarG
