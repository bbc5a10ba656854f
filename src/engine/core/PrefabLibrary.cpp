/*
 * Keeps template objects in a Scene of their own, built on first use, whose lifecycle is switched
 * off before any object is added.
 */
#include "engine/core/PrefabLibrary.h"

#include <memory>

namespace zelvar {
namespace {
std::unique_ptr<Scene>& library() {
    static std::unique_ptr<Scene> s;
    return s;
}
} // namespace

Scene& PrefabLibrary::scene() {
    auto& s = library();
    if (!s) {
        s = std::make_unique<Scene>("PrefabLibrary");
        s->setLifecycleEnabled(false);
    }
    return *s;
}

SceneObject* PrefabLibrary::createTemplate(const std::string& name) { return scene().createObject(name); }

SceneObject* PrefabLibrary::find(const std::string& name) {
    // New objects are appended, so walking backwards finds the newest template first. Children and
    // templates marked for destruction are passed over.
    auto& objs = scene().objects();
    for (auto it = objs.rbegin(); it != objs.rend(); ++it)
        if (!(*it)->parent() && (*it)->name == name && !(*it)->destroyPending()) return it->get();
    return nullptr;
}

void PrefabLibrary::resetStatics() { library().reset(); }

} // namespace zelvar
