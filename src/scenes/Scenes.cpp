#include "scenes/Scenes.h"

#include "engine/core/SceneManager.h"

namespace ZelvarG {

void buildEmptyScene(zelvar::Scene& scene);

void registerScenes() {
    zelvar::SceneManager::registerScene("Empty", buildEmptyScene);
}

} // namespace ZelvarG
