#pragma once

namespace zelvar {
class Scene;
class SceneObject;
} // namespace zelvar

namespace ZelvarG {

/// The map view's list of the world's crafts ("CraftList" under `canvas`) and its "Crafts"
/// button, placed clear of the flight screen's controls.
void buildCraftList(zelvar::Scene& scene, zelvar::SceneObject* canvas);

} // namespace ZelvarG
