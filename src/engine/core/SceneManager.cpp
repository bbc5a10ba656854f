/*
 * Holds the registered scene builders, the active scene and at most one unfinished asynchronous
 * load in a single shared state, and swaps one scene for another. An immediate load builds and
 * activates on the spot outside a frame; inside one it leaves its name for endOfFrame. An
 * asynchronous load is a request that endOfFrame moves on by one stage per call. Both routes use
 * build, which keeps the new scene asleep, and activate, which clears the old scene before waking
 * it.
 */
#include "engine/core/SceneManager.h"

#include "engine/core/Log.h"

namespace zelvar {
namespace {
struct State {
    std::map<std::string, SceneManager::Builder> builders;
    std::unique_ptr<Scene> active;
    std::string pendingImmediate;
    std::shared_ptr<SceneLoad> async;
    std::unique_ptr<Scene> asyncScene;
    int asyncFramesWaited = 0;
};
State& state() {
    static State s;
    return s;
}

std::unique_ptr<Scene> build(const std::string& name) {
    auto scene = std::make_unique<Scene>(name);
    scene->setLifecycleEnabled(false); // nothing awakes before the scene is the active one
    // at() throws for an unregistered name, so both load methods check hasScene first.
    state().builders.at(name)(*scene);
    return scene;
}
} // namespace

void SceneManager::registerScene(const std::string& name, Builder builder) { state().builders[name] = std::move(builder); }

bool SceneManager::hasScene(const std::string& name) { return state().builders.count(name) > 0; }

std::vector<std::string> SceneManager::sceneNames() {
    std::vector<std::string> out;
    for (auto& [n, b] : state().builders) out.push_back(n);
    return out;
}

Scene* SceneManager::activeScene() { return state().active.get(); }

void SceneManager::activate(std::unique_ptr<Scene> scene) {
    auto& s = state();
    if (s.active) s.active->clear(); // old components see onDisable/onDestroy before the new scene awakes
    s.active = std::move(scene);
    // Comes after the assignment, so components that awake here already get this scene from
    // activeScene().
    s.active->setLifecycleEnabled(true);
    Log::debug("scene '", s.active->name(), "' active");
}

bool SceneManager::loadScene(const std::string& name) {
    if (!hasScene(name)) {
        Log::error("scene '", name, "' is not registered");
        return false;
    }
    if (inFrame) {
        state().pendingImmediate = name;
        return true;
    }
    activate(build(name));
    return true;
}

std::shared_ptr<SceneLoad> SceneManager::loadSceneAsync(const std::string& name) {
    auto load = std::make_shared<SceneLoad>();
    load->sceneName = name;
    if (!hasScene(name)) {
        Log::error("scene '", name, "' is not registered");
        load->failed = true;
        load->isDone = true;
        return load;
    }
    auto& s = state();
    if (s.async && !s.async->isDone) {
        Log::warning("scene load of '", s.async->sceneName, "' replaced by '", name, "'");
        // Ends the replaced load for whoever polls its handle, as endOfFrame will no longer
        // advance it.
        s.async->failed = true;
        s.async->isDone = true;
    }
    s.async = load;
    s.asyncScene.reset();
    s.asyncFramesWaited = 0;
    return load;
}

void SceneManager::endOfFrame() {
    auto& s = state();
    if (!s.pendingImmediate.empty()) {
        // Taken out first, so a name stored while the new scene awakes is kept for the next call.
        std::string name = std::move(s.pendingImmediate);
        s.pendingImmediate.clear();
        activate(build(name));
    }
    if (s.async && !s.async->isDone) {
        // One frame passes between asking and building so a loading screen gets drawn first.
        if (!s.asyncScene) {
            // The first call finds 0 and sets progress 0.1, the second finds 1 and builds, the
            // third at the earliest activates.
            if (s.asyncFramesWaited++ >= 1) {
                s.asyncScene = build(s.async->sceneName);
                s.async->progress = 0.9f;
            } else {
                s.async->progress = 0.1f;
            }
        } else if (s.async->allowSceneActivation) {
            activate(std::move(s.asyncScene));
            s.async->progress = 1.0f;
            s.async->isDone = true;
        }
    }
}

void SceneManager::unloadActive() {
    auto& s = state();
    s.asyncScene.reset();
    s.active.reset();
    s.pendingImmediate.clear();
    if (s.async && !s.async->isDone) {
        s.async->failed = true;
        s.async->isDone = true;
    }
    s.async.reset();
}

void SceneManager::resetStatics() {
    auto& s = state();
    s.asyncScene.reset();
    s.active.reset();
    s.builders.clear();
    s.pendingImmediate.clear();
    s.async.reset();
    // The next loadScene then swaps at once.
    inFrame = false;
}

} // namespace zelvar
