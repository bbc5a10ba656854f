// Settings: the settings screen on its own, open at the start, with a button that opens it again
// after it is closed. For trying the screen out and for its tests.
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Button.h"
#include "engine/ui/DefaultControls.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scenes/SettingsWindow.h"
#include "scenes/UiBuild.h"
#include "shell/TranslationManager.h"
#include "shell/UITouched.h"

namespace ZelvarG {

using namespace zelvar;
using zelvar::ui::DefaultControls;
namespace ui = zelvar::ui;

void buildSettingsScene(Scene& scene) {
    RenderSettings::skybox.reset();
    SceneObject* camObj = scene.createObject("Main Camera");
    camObj->tag = "MainCamera";
    Camera* cam = camObj->addComponent<Camera>();
    cam->clearFlags = CameraClear::SolidColor;
    cam->backgroundColor = {0.10f, 0.13f, 0.20f, 1};

    scene.createObject("SceneController")->addComponent<TranslationManager>();
    SceneObject* canvas = DefaultControls::canvas(scene);
    DefaultControls::eventSystem(scene);
    scene.createObject("UITouched")->addComponent<UITouched>();

    ui::Button* open = DefaultControls::button(canvas, "SettingsButton", "Settings");
    // Beside the window, not under it.
    open->getComponent<ui::RectTransform>()->place({0, 1}, {14, -16}, {134, 52});
    ui::Text* openLabel = open->object()->getComponentInChildren<ui::Text>();
    openLabel->fontSize = 20.0f;
    openLabel->object()->tag = kTranslatable;

    SceneObject* window = buildSettingsWindow(scene, canvas);
    buildSettingsManager(scene);
    open->onClick.addListener([window = Ref<SceneObject>(window)] {
        if (window) window->setActive(true);
    });
    window->setActive(true);
}

} // namespace ZelvarG
