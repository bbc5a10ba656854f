#pragma once

namespace zelvar {
class Scene;
class SceneObject;
} // namespace zelvar

namespace ZelvarG {

/// The map view's burn planner under the Map button: add, delete and cycle the focused craft's
/// maneuver nodes, step their prograde, normal and radial Δv and their time, and read the burn's
/// Δv, burn time, time to the node and any encounter. Three lines draw the predicted patches;
/// on the map, "ManeuverHandles" holds the node's grip, its six burn handles and node markers.
/// Returns the planner's object ("ManeuverPlanner").
zelvar::SceneObject* buildManeuverPlanner(zelvar::Scene& scene, zelvar::SceneObject* canvas);

} // namespace ZelvarG
