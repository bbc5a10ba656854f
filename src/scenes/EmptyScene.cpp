#include "engine/core/Scene.h"

namespace ZelvarG {

// A scene with one object and nothing else: the smallest thing the frame loop can run.
void buildEmptyScene(zelvar::Scene& scene) { scene.createObject("SceneController"); }

} // namespace ZelvarG
