#include "scenes/Scenes.h"

#include "engine/core/SceneManager.h"

namespace ZelvarG {

void buildEmptyScene(zelvar::Scene& scene);
void buildRenderDemoScene(zelvar::Scene& scene);
void buildUIDemoScene(zelvar::Scene& scene);

void registerScenes() {
    zelvar::SceneManager::registerScene("Empty", buildEmptyScene);
    zelvar::SceneManager::registerScene("RenderDemo", buildRenderDemoScene);
    zelvar::SceneManager::registerScene("UIDemo", buildUIDemoScene);
}

} // namespace ZelvarG
