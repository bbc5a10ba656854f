/*
 * Runs a scene from its fade-in to the change to the next one, and builds its message windows.
 * LoadScene saves, raises the fade and sets the static loadScene flag; after kFadeTime the loading
 * screen covers the scene, and loadingTask polls until the scene is replaced or abandonLoad
 * restores it. VAB goes through LoadScene too, while SimpleLoad bypasses the fade and the task.
 * Windows are copies of scene objects placed under "Center", and their texts are found by child
 * position, so the order of children matters.
 */
#include "shell/CallScene.h"

#include "craft/GameFolders.h"
#include "craft/RocketSave.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "shell/MenuData.h"
#include "shell/TemplateWindow.h"
#include "shell/TranslationManager.h"
#include "world/SpaceCraftLoading.h"

#include <algorithm>


namespace ZelvarG {

using zelvar::Log;
using zelvar::SceneObject;
namespace ui = zelvar::ui;

namespace {

CallScene* controllerOf(zelvar::Scene* scene) {
    if (!scene) return nullptr;
    SceneObject* o = scene->find("SceneController");
    return o ? o->getComponent<CallScene>() : nullptr;
}

// Walks down by child index: {0, 3, 0} means child 0, its child 3, then that one's child 0. A
// missing step leaves the pointer null for the rest of the walk, which ends in the warning.
void setText(SceneObject* window, std::initializer_list<size_t> path, const std::string& s) {
    SceneObject* o = window;
    for (size_t i : path) o = o ? o->child(i) : nullptr;
    ui::Text* t = o ? o->getComponent<ui::Text>() : nullptr;
    if (!t) {
        Log::warning("message window '", window->name, "' lacks a text where one belongs");
        return;
    }
    t->text = TranslationManager::Translate(s);
}

// Unrecognised names fall through to white, which is also how "White" gets its colour.
zelvar::Rgba headerColor(const std::string& name) {
    if (name == "Red") return {0.91f, 0.066f, 0.137f, 1.0f};
    if (name == "Blue") return {0.0f, 0.47f, 0.82f, 1.0f};
    return {1.0f, 1.0f, 1.0f, 1.0f};
}

void playClick(zelvar::Scene* scene) {
    SceneObject* center = scene ? scene->find("Center") : nullptr;
    if (auto* click = center ? center->getComponent<zelvar::AudioSource>() : nullptr) click->play();
}

// A copy of `source` under "Center", shown. Null (with a warning) when either is missing.
SceneObject* copyUnderCenter(zelvar::Scene* scene, SceneObject* source, const char* what) {
    SceneObject* center = scene ? scene->find("Center") : nullptr;
    if (!source || !center) {
        Log::warning("no ", source ? "\"Center\"" : what, " in this scene; the message window is not opened");
        return nullptr;
    }
    SceneObject* w = scene->instantiate(*source, center);
    w->name = source->name;
    w->setActive(true);
    return w;
}

} // namespace

// A progress of 0.45 fills half the bar; anything above 0.9 is clamped to a full one.
float CallScene::progressFill(float progress) { return std::clamp(progress / 0.9f, 0.0f, 1.0f); }

void CallScene::awake() {
    // These flags are static and outlive a scene, so the new controller resets them. LoadVABRocket
    // is left alone because it carries the launch request across the change.
    GamePaused = false;
    loadScene = false;
    zelvar::Time::timeScale = 1.0f;

    if (md && !md->LoadArt.empty() && loadingScreen)
        loadingScreen->texture = md->LoadArt[size_t(zelvar::Random::rangeInt(0, int(md->LoadArt.size())))];

    sceneName = object()->scene()->name();
    VABMode = sceneName == "RocketAssembly";

    if (SceneObject* f = FadeIn.get()) {
        f->setActive(true);
        // Holds its own copy of the handle and tests it again when the delay ends, as the object
        // may be gone by then.
        invoke(kFadeTime, [f = FadeIn] {
            if (f) f->setActive(false);
        });
    }
}

// After every awake, so the folder component has settled the first-start flag.
void CallScene::start() {
    if (GameFolders::firstTimeInGame)
        GenerateWindow("  ", "White", "例如火箭", "装载了一个示例火箭。用它作为你自己的火箭基地!", 0);
}

void CallScene::update() {
    if (zelvar::Input::getKeyDown(zelvar::KeyCode::Escape)) Pause();
}

// Works as a toggle. The save tests GamePaused before it flips, so opening the menu writes the
// world and closing it does not.
void CallScene::Pause() {
    playClick(object()->scene());
    // The pause menu may be the last the player sees before the application is closed.
    if (!GamePaused) saveWorld();
    if (SceneObject* m = Menu.get()) m->setActive(!GamePaused);
    GamePaused = !GamePaused;
}

void CallScene::saveConstruction() {
    SceneObject* fs = object()->scene()->find("FileSystem");
    if (!fs) {
        Log::warning("no \"FileSystem\" in '", sceneName, "'; the construction in progress is not saved");
        return;
    }
    if (auto* save = fs->getComponent<RocketSave>()) {
        save->SaveFile(true);
        return;
    }
    Log::warning("\"FileSystem\" carries no RocketSave; the construction in progress is not saved");
}

// Does nothing outside "Launch", so callers need not check which scene they are in.
void CallScene::saveWorld() {
    if (sceneName != "Launch") return;
    SceneObject* o = object()->scene()->find("SpaceCraftLoadingSystem");
    if (auto* loader = o ? o->getComponent<SpaceCraftLoading>() : nullptr) {
        loader->SaveWorld();
        return;
    }
    Log::warning("no \"SpaceCraftLoadingSystem\" in '", sceneName, "'; the world is not saved");
}

// Both refusals come before any saving or fading, so a rejected request leaves the scene and the
// pending change as they were.
void CallScene::LoadScene(const std::string& name) {
    if (!zelvar::SceneManager::hasScene(name)) {
        Log::warning("scene '", name, "' is missing; staying in '", sceneName, "'");
        return;
    }
    if (loadScene) {
        Log::debug("scene change to '", ToLoadScene, "' already under way; '", name, "' ignored");
        return;
    }
    // Saving comes first, while the objects that hold the construction and the world are still in
    // the scene.
    if (VABMode) saveConstruction();
    saveWorld();
    if (SceneObject* f = FadeOut.get()) f->setActive(true);
    // Besides blocking a second request, this flag makes AudioController fade the music.
    loadScene = true;
    ToLoadScene = name;
    invoke(kFadeTime, [this] {
        if (SceneObject* f = FadeDef.get()) f->setActive(true);
        if (zelvar::Camera* cam = zelvar::Camera::main()) {
            // Remembered so that abandonLoad can switch the same camera back on.
            hiddenCamera_ = cam->object();
            cam->object()->setActive(false);
        }
        startTask(loadingTask(ToLoadScene));
    });
}

zelvar::Task CallScene::loadingTask(std::string name) {
    std::shared_ptr<zelvar::SceneLoad> load = zelvar::SceneManager::loadSceneAsync(name);
    // Checks once per frame, handing control back in between so that the bar can be redrawn.
    while (!load->isDone) {
        if (ui::Image* bar = sliderBar.get()) bar->fillAmount = progressFill(load->progress);
        co_await zelvar::nextFrame();
    }
    // When the load succeeds this scene is gone before the task resumes again; only a failed
    // load comes back here.
    if (load->failed) abandonLoad();
}

// Undoes the visible steps of LoadScene and its delayed call, and clears loadScene so that a new
// request is accepted. ToLoadScene is cleared last because the warning still needs it.
void CallScene::abandonLoad() {
    Log::warning("scene '", ToLoadScene, "' could not be loaded; staying in '", sceneName, "'");
    loadScene = false;
    if (SceneObject* f = FadeDef.get()) f->setActive(false);
    if (SceneObject* f = FadeOut.get()) f->setActive(false);
    if (SceneObject* cam = hiddenCamera_.get()) cam->setActive(true);
    hiddenCamera_ = nullptr;
    ToLoadScene.clear();
}

void CallScene::SimpleLoad(const std::string& SceneName) {
    if (!zelvar::SceneManager::hasScene(SceneName)) {
        Log::warning("scene '", SceneName, "' is missing; staying in '", sceneName, "'");
        return;
    }
    // Must precede the load, since it reads from an object in the current scene.
    saveWorld();
    zelvar::SceneManager::loadScene(SceneName);
}

// One object tagged "RocketPart" is enough to count as something to launch; with none, the notice
// is shown and the scene stays.
void CallScene::VAB() {
    if (object()->scene()->findWithTag("RocketPart")) {
        LoadVABRocket = true;
        saveConstruction();
        LoadScene("Launch");
        return;
    }
    if (SceneObject* notice = BuildARocket.get()) {
        notice->setActive(true);
        invoke(kBuildARocketTime, [n = BuildARocket] {
            if (n) n->setActive(false);
        });
    }
}

// Static, so callers need no controller of their own: the template comes from the one in the
// active scene. All texts pass through translation in setText.
SceneObject* CallScene::GenerateWindow(const std::string& windowname, const std::string& windownamecolor,
                                       const std::string& title, const std::string& description, int function) {
    zelvar::Scene* scene = zelvar::SceneManager::activeScene();
    CallScene* controller = controllerOf(scene);
    if (!controller) {
        Log::warning("no \"SceneController\" in this scene; the message window is not opened");
        return nullptr;
    }
    SceneObject* w = copyUnderCenter(scene, controller->WindowTemplate.get(), "window template");
    if (!w) return nullptr;
    if (auto* tw = w->getComponent<TemplateWindow>()) tw->windowFunction = function;
    setText(w, {0, 0, 0}, windowname);
    setText(w, {0, 1}, title);
    setText(w, {0, 2}, description);
    // Functions 1 to 3 carry out an action and get a confirming button; others, such as the 0 used
    // by the first-start message, get a closing one.
    bool confirms = function == 1 || function == 2 || function == 3;
    setText(w, {0, 3, 0}, confirms ? "Confirm" : "关闭");
    // The colour goes to the label inside the header, the same object that received windowname at
    // {0, 0, 0}.
    if (SceneObject* header = w->child(0) ? w->child(0)->child(0) : nullptr)
        if (SceneObject* label = header->child(0))
            if (auto* t = label->getComponent<ui::Text>()) t->color = headerColor(windownamecolor);
    return w;
}

void CallScene::GenerateDeleteCurrentCraftWindow() {
    GenerateWindow("Confirmation", "Red", "Delete construction?", "This will delete your current building progress", 2);
}

void CallScene::GenerateDeleteSelectedCraftWindow() {
    GenerateWindow("Confirmation", "Red", "Delete build?", "This will delete the build you selected", 3);
}

void CallScene::GenerateMissionFailedWindow() {
    invoke(kMissionFailedDelay, [this] { OpenMissionFailedWindow(); });
}

// Uses its own window rather than WindowTemplate. This one has a second button, labelled through
// {0, 4, 0}, and its header keeps the colour it was built with.
SceneObject* CallScene::OpenMissionFailedWindow() {
    SceneObject* w = copyUnderCenter(object()->scene(), MissionFailedWindow.get(), "mission-failed window");
    if (!w) return nullptr;
    if (auto* tw = w->getComponent<TemplateWindow>()) tw->windowFunction = 4;
    setText(w, {0, 0, 0}, "报告");
    setText(w, {0, 1}, "任务失败了");
    setText(w, {0, 2}, "你的火箭因极端力量而爆炸");
    setText(w, {0, 3, 0}, "再次启动");
    setText(w, {0, 4, 0}, "返回建造");
    return w;
}

} // namespace ZelvarG
