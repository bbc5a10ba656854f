// Menu: the title screen. The data folder is prepared here, at the start of every run, before
// anything reads it; the splash shows once per run.
#include "craft/GameFolders.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Synth.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/App.h"
#include "engine/render/Camera.h"
#include "engine/render/Image.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "world/SpaceCraftLoading.h"
#include "engine/ui/DefaultControls.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scenes/SettingsWindow.h"
#include "scenes/ShellUi.h"
#include "scenes/UiBuild.h"
#include "shell/AnimatedWindow.h"
#include "shell/AudioController.h"
#include "shell/CallScene.h"
#include "shell/MenuData.h"
#include "shell/SplashScreen.h"
#include "shell/UIScaleSmooth.h"

namespace ZelvarG {

using namespace zelvar;
using zelvar::ui::DefaultControls;
namespace ui = zelvar::ui;

namespace {

constexpr Rgba kSubtitle{0.80f, 0.86f, 0.96f, 1.0f};
constexpr Rgba kQuiet{0.22f, 0.26f, 0.34f, 0.92f};

// Text with the menu's defaults: tagged for translation and kept on one line. A caller that needs
// otherwise changes it afterwards, as the welcome text does with wrap and the version number with
// its tag.
ui::Text* label(SceneObject* parent, const std::string& name, const std::string& s, float size, Rgba color,
                TextAnchor alignment) {
    ui::Text* t = DefaultControls::text(parent, name, s, size, color, alignment);
    t->object()->tag = kTranslatable;
    t->wrap = false;
    return t;
}

// A button hung from the canvas's top left corner, so `y` is negative and larger magnitudes sit
// lower. The caption must be the button's first child, as child(0) is used without a test.
ui::Button* menuButton(SceneObject* parent, const std::string& name, const std::string& s, float y, Rgba color) {
    ui::Button* b = DefaultControls::button(parent, name, s);
    b->getComponent<ui::Image>()->color = color;
    rt(b)->place({0, 1}, {96, y}, {340, 68});
    SceneObject* text = b->object()->child(0);
    text->tag = kTranslatable;
    text->getComponent<ui::Text>()->fontSize = 28.0f;
    auto* swell = b->object()->addComponent<UIScaleSmooth>();
    swell->pressedSize = 1.08f;
    swell->ScaleWhenHover = true;
    return b;
}

// Dark on the left, clear on the right, so the title and buttons read over the sky.
std::shared_ptr<Texture> leftShade() {
    // One row of pixels is enough, as the shade changes only from left to right and the image
    // stretches it.
    Image img(128, 1);
    for (int i = 0; i < 128; ++i) {
        float t = float(i) / 127.0f;
        // White, so the image's own colour tints it. The alpha falls slowly at first and then
        // faster: 0.6 at i = 0, about 0.45 at i = 64, 0 at i = 127.
        img.setPixel(i, 0, Rgba(1, 1, 1, 0.6f * (1.0f - t * t)));
    }
    auto t = std::make_shared<Texture>(std::move(img));
    // Keeps filtering at the left edge from mixing in the clear pixels of the right one.
    t->setWrapMode(WrapMode::Clamp);
    return t;
}

// Looked up on the click and not when the buttons are made, because they exist before
// buildSceneShell has run. Gives null for a missing scene, object or component, and the callers
// then skip the scene change.
CallScene* controllerIn(Scene* scene) {
    SceneObject* o = scene ? scene->find("SceneController") : nullptr;
    return o ? o->getComponent<CallScene>() : nullptr;
}

// Opening is just activation of the window built with the scene; the search covers inactive
// objects because a closed window is one.
void openSettings(Scene& scene) {
    if (SceneObject* w = findObjectIncludingInactive(scene, "SettingsWindow"))
        w->setActive(true);
    else
        Log::warning("no \"SettingsWindow\" in this scene");
}

// Builds the greeting as a dimming cover with the window as its child and returns the cover, so
// one setActive shows or hides both. It comes back inactive; the caller decides whether to show
// it.
SceneObject* welcomeWindow(SceneObject* canvas, Scene* scene) {
    ui::Image* dim = DefaultControls::image(canvas, "Welcome", Rgba(0, 0, 0, 0.5f));
    rt(dim)->stretch();
    ui::Image* panel = DefaultControls::panel(dim->object(), "Window", Rgba(0.09f, 0.11f, 0.17f, 1.0f));
    rt(panel)->sizeDelta = {600, 330};
    panel->object()->addComponent<AnimatedWindow>();
    rt(label(panel->object(), "Title", "Welcome to Zelvar", 34, Rgba::white(), TextAnchor::MiddleCenter))
        ->place({0.5f, 1}, {0, -36}, {560, 48});
    ui::Text* body = label(panel->object(), "Description",
                           "Build rockets from parts, launch them and fly them into orbit. An example rocket is "
                           "waiting in the assembly building.",
                           22, kSubtitle, TextAnchor::UpperCenter);
    body->wrap = true;
    rt(body)->stretch(40, 110, 40, 104);
    ui::Button* ok = DefaultControls::button(panel->object(), "Button", "Let's build");
    ok->object()->child(0)->tag = kTranslatable;
    rt(ok)->place({0.5f, 0}, {0, 30}, {260, 62});
    // The button promises building, so it takes the player there rather than back to the menu.
    ok->onClick.addListener([w = Ref<SceneObject>(dim->object()), scene] {
        if (w) w->setActive(false);
        if (CallScene* c = controllerIn(scene)) c->LoadScene("RocketAssembly");
    });
    dim->object()->setActive(false);
    return dim->object();
}

// Returned active, unlike the welcome window, since it has to cover the menu from the start.
SceneObject* splash(SceneObject* canvas) {
    ui::Image* cover = DefaultControls::image(canvas, "Splash", Rgba(0.02f, 0.03f, 0.07f, 1));
    rt(cover)->stretch();
    ui::Text* logo = label(cover->object(), "Logo", "ZELVAR", 120, Rgba::white(), TextAnchor::MiddleCenter);
    rt(logo)->place({0.5f, 0.5f}, {0, 30}, {900, 150});
    ui::Text* line = label(cover->object(), "Tagline", "a rocket game", 28, kSubtitle, TextAnchor::MiddleCenter);
    rt(line)->place({0.5f, 0.5f}, {0, -70}, {900, 40});
    ui::Image* bar = DefaultControls::image(cover->object(), "Rule", DefaultControls::kAccent);
    rt(bar)->place({0.5f, 0.5f}, {0, -38}, {260, 4});
    return cover->object();
}

} // namespace

// Builds the menu from back to front, since later siblings on the canvas draw over earlier ones:
// sky, shade, title, buttons, windows. The listeners keep a pointer to the scene, so it must
// outlive the buttons.
void buildMenuScene(Scene& scene) {
    // Done by the application's start; here only for a run that began without it.
    GameFolders::setUpOncePerRun();

    // Static state, so a sky set by an earlier scene would otherwise still be there.
    RenderSettings::skybox.reset();
    SceneObject* camObj = scene.createObject("Main Camera");
    camObj->tag = "MainCamera";
    Camera* cam = camObj->addComponent<Camera>();
    cam->clearFlags = CameraClear::SolidColor;
    cam->backgroundColor = {0.02f, 0.03f, 0.08f, 1};

    SceneObject* canvas = DefaultControls::canvas(scene);
    DefaultControls::eventSystem(scene);

    ui::Image* sky = DefaultControls::image(canvas, "Background", Rgba::white());
    rt(sky)->stretch();
    sky->texture = MenuData::paintLoadArt(1, 1280, 720).front();
    sky->raycastTarget = false;

    ui::Image* shade = DefaultControls::image(canvas, "TitleShade", Rgba(0.0f, 0.0f, 0.05f, 1.0f));
    shade->texture = leftShade();
    rt(shade)->anchorMin = {0, 0};
    rt(shade)->anchorMax = {0, 1};
    rt(shade)->pivot = {0, 0.5f};
    rt(shade)->sizeDelta = {720, 0};
    shade->raycastTarget = false;

    ui::Text* title = label(canvas, "Title", "Zelvar", 112, Rgba::white(), TextAnchor::MiddleLeft);
    rt(title)->place({0, 1}, {90, -70}, {600, 130});
    ui::Text* subtitle = label(canvas, "Subtitle", "Build rockets. Reach orbit.", 28, kSubtitle, TextAnchor::MiddleLeft);
    rt(subtitle)->place({0, 1}, {98, -200}, {600, 40});

    // Back to the crafts in flight, without launching a new one, when the world holds any.
    const bool inFlight = SpaceCraftLoading::WorldHasCrafts(SpaceCraftLoading::worldName);
    // Each step of 88 is a button's height of 68 plus a gap of 20. With crafts in flight the
    // resume button takes -300 and the rest move down one step: Start to -388, Settings to -476
    // and Quit to -564.
    const float below = inFlight ? -88.0f : 0.0f;
    ui::Button* start = menuButton(canvas, "StartButton", "Start", -300 + below, DefaultControls::kAccent);
    ui::Button* settings = menuButton(canvas, "SettingsButton", "Settings", -388 + below, kQuiet);
    ui::Button* quit = menuButton(canvas, "QuitButton", "Quit", -476 + below, kQuiet);
    Scene* sp = &scene;
    start->onClick.addListener([sp] {
        if (CallScene* c = controllerIn(sp)) c->LoadScene("RocketAssembly");
    });
    settings->onClick.addListener([sp] { openSettings(*sp); });
    if (inFlight) {
        ui::Button* resume = menuButton(canvas, "ContinueFlightButton", "Continue flight", -300, DefaultControls::kAccent);
        resume->onClick.addListener([sp] {
            // Set before the load, because the flag is static and would otherwise carry over
            // whatever value it last had.
            CallScene::LoadVABRocket = false;
            if (CallScene* c = controllerIn(sp)) c->LoadScene("Launch");
        });
    }
    quit->onClick.addListener([] { App::quit(); });

    ui::Text* version = label(canvas, "Version", "v0.1", 18, Rgba(1, 1, 1, 0.5f), TextAnchor::LowerRight);
    version->object()->tag = "Untagged"; // a version number is not translated
    rt(version)->place({1, 0}, {-24, 16}, {200, 28});

    SceneObject* welcome = welcomeWindow(canvas, &scene);
    // The flag is used up here, so coming back to the menu does not repeat the greeting.
    if (GameFolders::welcomePending) {
        welcome->setActive(true);
        GameFolders::welcomePending = false;
    }

    SceneObject* splashCover = splash(canvas);
    scene.createObject("SplashScreen")->addComponent<SplashScreen>()->SplashScr = splashCover;

    // Last on the canvas, so it opens over everything else the menu shows.
    buildSettingsWindow(scene, canvas);
    buildSettingsManager(scene);

    SceneObject* music = scene.createObject("Music");
    music->addComponent<AudioSource>();
    music->addComponent<AudioController>()->Song = Synth::songs();

    buildSceneShell(scene, canvas, "Menu");

    // The shell opens the example-rocket notice in every scene of a first run; the greeting goes
    // over it (the notice means more in the building, where the greeting leads), the splash over
    // both, and the fades over everything.
    SceneObject* shell = scene.find("SceneController");
    // Without the shell or its "Center", the greeting and the splash stay on the canvas where they
    // were built.
    SceneObject* center = shell ? shell->find("Center") : nullptr;
    if (center) {
        welcome->setParent(shell, false);
        // The greeting's index must be settled before the splash reads it. With "Center" at 2 the
        // greeting goes to 3 and the splash to 4, and siblings that followed "Center" stay above
        // both.
        welcome->setSiblingIndex(center->siblingIndex() + 1);
        splashCover->setParent(shell, false);
        splashCover->setSiblingIndex(welcome->siblingIndex() + 1);
    }
}

} // namespace ZelvarG
