// MessageWindows: every message window of the game behind a button, in the language of the
// settings profile, so a translator can read each one where the player will.
#include "craft/GameFolders.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Button.h"
#include "engine/ui/DefaultControls.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scenes/SettingsWindow.h"
#include "scenes/ShellUi.h"
#include "scenes/UiBuild.h"
#include "shell/CallScene.h"
#include "shell/UITouched.h"

#include <functional>

namespace ZelvarG {

using namespace zelvar;
using zelvar::ui::DefaultControls;
namespace ui = zelvar::ui;

void buildMessageWindowsScene(Scene& scene) {
    // The data folder and the shipped tables first, as the menu does, so the scene opens in the
    // profile's language even when it is the first thing started.
    scene.createObject("GameFolders")->addComponent<GameFolders>()->loadShippedContent();
    RenderSettings::skybox.reset();
    SceneObject* camObj = scene.createObject("Main Camera");
    camObj->tag = "MainCamera";
    Camera* cam = camObj->addComponent<Camera>();
    cam->clearFlags = CameraClear::SolidColor;
    cam->backgroundColor = {0.10f, 0.13f, 0.20f, 1};

    SceneObject* canvas = DefaultControls::canvas(scene);
    DefaultControls::eventSystem(scene);
    scene.createObject("UITouched")->addComponent<UITouched>();
    buildSceneShell(scene, canvas, "MessageWindows");
    buildSettingsManager(scene);

    auto controller = [&scene]() -> CallScene* {
        SceneObject* o = scene.find("SceneController");
        return o ? o->getComponent<CallScene>() : nullptr;
    };
    const struct {
        const char* name;
        const char* label;
        std::function<void()> open;
    } windows[] = {
        {"ExampleRocket", "Example rocket",
         [] { CallScene::GenerateWindow("  ", "White", "例如火箭", "装载了一个示例火箭。用它作为你自己的火箭基地!", 0); }},
        {"CouldNotSave", "Could not save file",
         [] {
             CallScene::GenerateWindow("Error", "Red", "Could not save file",
                                       "This is very uncommon. Contact the developer about the issue if it persists", 0);
         }},
        {"DeleteConstruction", "Delete construction?",
         [controller] {
             if (CallScene* c = controller()) c->GenerateDeleteCurrentCraftWindow();
         }},
        {"DeleteBuild", "Delete build?",
         [controller] {
             if (CallScene* c = controller()) c->GenerateDeleteSelectedCraftWindow();
         }},
        {"MissionFailed", "任务失败了",
         [controller] {
             if (CallScene* c = controller()) c->OpenMissionFailedWindow();
         }},
    };
    float y = -60.0f;
    for (const auto& w : windows) {
        ui::Button* b = DefaultControls::button(canvas, w.name, w.label);
        b->getComponent<ui::RectTransform>()->place({0.5f, 1}, {0, y}, {420, 64});
        b->object()->getComponentInChildren<ui::Text>()->object()->tag = kTranslatable;
        b->onClick.addListener(w.open);
        y -= 88.0f;
    }
}

} // namespace ZelvarG
