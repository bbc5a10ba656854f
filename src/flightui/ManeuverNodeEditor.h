#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vec2.h"

#include <vector>

namespace zelvar {
class SceneObject;
}

namespace ZelvarG {

class ManeuverPlanner;

/// Editing maneuver nodes on the map itself: a tap on the craft's orbit line adds a node there,
/// the selected node carries six burn handles that change its Δv while they are pulled (the
/// further from the node, the faster), the node can be slid along its orbit, and a tap on
/// another node's marker selects it. The grips are interface elements, so the map camera leaves
/// presses on them alone.
class ManeuverNodeEditor : public zelvar::Component {
public:
    zelvar::Ref<ManeuverPlanner> planner;
    /// The selected node's grip.
    zelvar::Ref<zelvar::SceneObject> node;
    /// Prograde, retrograde, normal, antinormal, radial out, radial in.
    std::vector<zelvar::Ref<zelvar::SceneObject>> handles;
    /// Thin bars from the node out to each handle, in handle order (optional).
    std::vector<zelvar::Ref<zelvar::SceneObject>> stems;
    /// Markers for the nodes, by list index (the selected one is hidden under its grip).
    std::vector<zelvar::Ref<zelvar::SceneObject>> others;
    /// A handle's distance from the node at rest, seen side on [canvas units].
    float handleDistance = 60.0f;
    /// How near the orbit line a tap must be [canvas units].
    float pickRadius = 24.0f;
    /// A press that travels further turns the camera instead of tapping [canvas units].
    float tapSlop = 10.0f;
    /// A pull shorter than this changes nothing [canvas units].
    float deadZone = 6.0f;
    /// Δv change while a handle is pulled `rateDistance` beyond the dead zone [m/s per s];
    /// it grows with the square of the pull.
    float rate = 100.0f;
    float rateDistance = 100.0f; ///< [canvas units]

    /// A press on a grip (see ManeuverHandle::grip) by pointer `pointer` at `at` [px].
    void grab(int grip, int pointer, zelvar::Vec2 at);
    void dragTo(int pointer, zelvar::Vec2 at);
    void letGo(int pointer);
    /// The grip being held, or -1.
    int held() const { return held_; }
    /// The held handle's pull along its direction [canvas units].
    float pull() const { return pull_; }

    void update() override;
    void lateUpdate() override;

private:
    void hideAll();
    void tapOnMap(bool map);

    int held_ = -1, pointer_ = 0;
    zelvar::Vec2 pressAt_, heldDir_;
    float pull_ = 0.0f;
    bool nodeMoved_ = false;
    /// Screen directions of the three burn axes, as last drawn.
    zelvar::Vec2 axisDir_[3];
    bool pressing_ = false, tapCancelled_ = false;
    zelvar::Vec2 tapFrom_;
};

} // namespace ZelvarG
