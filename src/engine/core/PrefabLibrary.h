#pragma once
#include "engine/core/Scene.h"

#include <string>

namespace zelvar {

/// Holds template trees outside every scene: never enumerated by scene queries, never updated.
/// Instantiate a template into a live scene with Scene::instantiate.
class PrefabLibrary {
public:
    static Scene& scene();
    /// A new empty template root (its components never awake while in the library).
    static SceneObject* createTemplate(const std::string& name);
    /// The most recently created template of that name, or nullptr.
    static SceneObject* find(const std::string& name);
    static void resetStatics();
};

} // namespace zelvar
