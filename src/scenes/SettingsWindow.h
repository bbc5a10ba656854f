#pragma once

namespace zelvar {
class Scene;
class SceneObject;
} // namespace zelvar

namespace ZelvarG {

class SettingsManager;

/// The settings screen under `canvas`: an inactive root "SettingsWindow" with the quality,
/// frame-rate and language selectors, the music and effects switches and levels, an apply and a
/// close button. Connects to the scene's "SettingsManager" when there is one already.
zelvar::SceneObject* buildSettingsWindow(zelvar::Scene& scene, zelvar::SceneObject* canvas);

/// The object "SettingsManager" with its manager on the shared effects mixer, connected to the
/// scene's "SettingsWindow" when there is one already.
zelvar::SceneObject* buildSettingsManager(zelvar::Scene& scene);

/// Hands the window's controls to the manager.
void connectSettingsWindow(SettingsManager& manager, zelvar::SceneObject* window);

} // namespace ZelvarG
