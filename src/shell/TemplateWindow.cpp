/*
 * Runs the buttons of a message window: windowFunction picks the main button's action, which is
 * handed to another component found by object name in the window's scene. When the main button's
 * lookup fails, a warning is logged and the window still closes. The main button ends in
 * Deactivate, which plays the click and destroys the window.
 */
#include "shell/TemplateWindow.h"

#include "craft/LoadButtonScroll.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "shell/CallScene.h"
#include "shell/DeleteRocket.h"


namespace ZelvarG {

using zelvar::Log;
using zelvar::SceneObject;

namespace {

CallScene* controller(zelvar::Scene* scene) {
    SceneObject* o = scene->find("SceneController");
    return o ? o->getComponent<CallScene>() : nullptr;
}

void simpleLoad(zelvar::Scene* scene, const std::string& name) {
    if (CallScene* c = controller(scene))
        c->SimpleLoad(name);
    else
        Log::warning("no \"SceneController\" to load '", name, "'");
}

void deleteSelectedDesign(zelvar::Scene* scene) {
    SceneObject* list = scene->find("LoadCraftsButtons");
    if (!list) {
        Log::warning("no \"LoadCraftsButtons\" in this scene; no design is deleted");
        return;
    }
    // The list object and its component are checked separately, so the warning tells which of the
    // two is absent.
    if (auto* scroll = list->getComponent<LoadButtonScroll>()) {
        scroll->DeleteCraft();
        return;
    }
    Log::warning("\"LoadCraftsButtons\" carries no saved-build list; no design is deleted");
}

} // namespace

void TemplateWindow::ButtonClick() {
    zelvar::Scene* scene = object()->scene();
    switch (windowFunction) {
    case 1:
    case 4:
        simpleLoad(scene, "RocketAssembly");
        break;
    case 2:
        if (SceneObject* o = scene->find("DeleteRocket"); o && o->getComponent<DeleteRocket>())
            o->getComponent<DeleteRocket>()->Delete();
        else
            Log::warning("no \"DeleteRocket\" in this scene; the construction is kept");
        break;
    case 3:
        deleteSelectedDesign(scene);
        break;
    // 0 and numbers not listed have no action, so the button just closes the window.
    default:
        break;
    }
    Deactivate();
}

void TemplateWindow::ButtonClick2() {
    if (windowFunction != 4) return;
    // The persistent build is still on disk: the same vehicle is launched again.
    CallScene::LoadVABRocket = true;
    // Requested only after LoadVABRocket is set, so the flag is already true when the load begins.
    simpleLoad(object()->scene(), "Launch");
}

void TemplateWindow::Deactivate() {
    zelvar::Scene* scene = object()->scene();
    SceneObject* center = scene->find("Center");
    // A scene without "Center", or without an audio source on it, closes the window silently.
    if (auto* click = center ? center->getComponent<zelvar::AudioSource>() : nullptr) click->play();
    scene->destroy(object());
}

} // namespace ZelvarG
