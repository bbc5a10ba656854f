#pragma once
#include <string>

namespace zelvar {
class Scene;
class SceneObject;
} // namespace zelvar

namespace ZelvarG {

/// Builds what every scene needs around its own content: "SceneController" (the scene
/// controller with its fades, loading screen, pause menu, launch notice and message-window
/// templates, drawn on its own canvas in front of `canvas`) and "Center", the parent of the
/// message windows with the click sound. In "RocketAssembly" also "DeleteRocket".
void buildSceneShell(zelvar::Scene& scene, zelvar::SceneObject* canvas, const std::string& sceneName);

/// The object of that name, active or not (the windows other screens open start inactive).
zelvar::SceneObject* findObjectIncludingInactive(zelvar::Scene& scene, const std::string& name);

} // namespace ZelvarG
