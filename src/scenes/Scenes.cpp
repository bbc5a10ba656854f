/*
 * Forms the table that ties scene names to builder functions. Each builder takes a scene by
 * reference and fills it, and registerScenes hands the scene manager its address under a text key.
 * No builder is called here, so registering creates no objects.
 */
#include "scenes/Scenes.h"

#include "engine/core/SceneManager.h"

namespace ZelvarG {

// These match functions defined elsewhere in this namespace. A name or parameter type that differs
// from the definition still compiles here but fails at link time.
void buildAssemblyCoreTestScene(zelvar::Scene& scene);
void buildEmptyScene(zelvar::Scene& scene);
void buildRenderDemoScene(zelvar::Scene& scene);
void buildPartGalleryScene(zelvar::Scene& scene);
void buildReentryDemoScene(zelvar::Scene& scene);
void buildUIDemoScene(zelvar::Scene& scene);
void buildRocketAssemblyScene(zelvar::Scene& scene);
void buildMenuScene(zelvar::Scene& scene);
void buildSettingsScene(zelvar::Scene& scene);
void buildMessageWindowsScene(zelvar::Scene& scene);
void buildPlanetDemoScene(zelvar::Scene& scene);
void buildLaunchScene(zelvar::Scene& scene);

void registerScenes() {
    // The key is independent of the function's name: "Menu" leads to buildMenuScene only through
    // its line here.
    zelvar::SceneManager::registerScene("AssemblyCoreTest", buildAssemblyCoreTestScene);
    zelvar::SceneManager::registerScene("Empty", buildEmptyScene);
    zelvar::SceneManager::registerScene("RenderDemo", buildRenderDemoScene);
    zelvar::SceneManager::registerScene("PartGallery", buildPartGalleryScene);
    zelvar::SceneManager::registerScene("ReentryDemo", buildReentryDemoScene);
    zelvar::SceneManager::registerScene("UIDemo", buildUIDemoScene);
    zelvar::SceneManager::registerScene("RocketAssembly", buildRocketAssemblyScene);
    zelvar::SceneManager::registerScene("Menu", buildMenuScene);
    zelvar::SceneManager::registerScene("Settings", buildSettingsScene);
    zelvar::SceneManager::registerScene("MessageWindows", buildMessageWindowsScene);
    zelvar::SceneManager::registerScene("PlanetDemo", buildPlanetDemoScene);
    zelvar::SceneManager::registerScene("Launch", buildLaunchScene);
}

} // namespace ZelvarG
