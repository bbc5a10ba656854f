#pragma once
#include "engine/core/Scene.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace zelvar {

/// Progress of an asynchronous scene load.
struct SceneLoad {
    std::string sceneName;
    /// 0 when asked, 0.9 once built and waiting for activation, 1 when active.
    float progress = 0.0f;
    bool isDone = false;
    bool failed = false;
    /// While false the built scene waits at 0.9 (a loading screen can hold it).
    bool allowSceneActivation = true;
};

/// Builds scenes by name and swaps the active one. Class-level state of components is untouched
/// by a swap, which is how state survives scene changes.
class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;

    static void registerScene(const std::string& name, Builder builder);
    static bool hasScene(const std::string& name);
    static std::vector<std::string> sceneNames();

    static Scene* activeScene();
    /// The active scene is replaced at the end of the current frame (at once outside a frame).
    /// False, with a log line, when no scene of that name is registered.
    static bool loadScene(const std::string& name);
    /// Builds the scene over the coming frames and activates it when allowed.
    static std::shared_ptr<SceneLoad> loadSceneAsync(const std::string& name);
    /// Called by the frame loop once per frame, after deferred destruction.
    static void endOfFrame();
    /// Destroys the active scene and any scene being loaded (the program is ending); the
    /// registrations stay.
    static void unloadActive();
    /// Drops the active scene and every registration (tests).
    static void resetStatics();

    /// True while the frame loop is inside a frame.
    static inline bool inFrame = false;

private:
    static void activate(std::unique_ptr<Scene> scene);
};

} // namespace zelvar
