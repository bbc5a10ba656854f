/*
 * Assembles the interface shell around a scene as one object tree on a canvas of its own.
 * buildSceneShell creates the root and its controller first, then calls the helpers in the order
 * their results are to be drawn, later ones in front, and stores the returned roots in the
 * controller's fields. The helpers take their texts from label and button, which mark them for
 * translation. Button handlers keep a Ref to the controller or window and test it on the click, so
 * a press after that object is gone does nothing.
 */
#include "scenes/ShellUi.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/Synth.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DefaultControls.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scenes/UiBuild.h"
#include "shell/AnimatedWindow.h"
#include "shell/CallScene.h"
#include "shell/DeleteRocket.h"
#include "shell/MenuData.h"
#include "shell/ScreenFade.h"
#include "shell/SettingsManager.h"
#include "flightui/FlightReport.h"
#include "flightui/TelemetryRecorder.h"
#include "shell/TemplateWindow.h"
#include "shell/TranslationManager.h"

namespace ZelvarG {

using namespace zelvar;
using zelvar::ui::DefaultControls;
namespace ui = zelvar::ui;

namespace {

// Lets a little under half of the scene show through behind a window or the pause menu.
constexpr Rgba kDim{0.0f, 0.0f, 0.0f, 0.55f};
constexpr Rgba kWindow{0.09f, 0.11f, 0.17f, 1.0f};
constexpr Rgba kHeaderBar{0.05f, 0.06f, 0.10f, 1.0f};
constexpr Rgba kBodyText{0.78f, 0.82f, 0.90f, 1.0f};
constexpr Rgba kSecondary{0.24f, 0.28f, 0.36f, 1.0f};

// The tag goes on the object that carries the Text, the same place button() puts it for its
// caption, so a text made directly through DefaultControls does not get it.
ui::Text* label(SceneObject* parent, const std::string& name, const std::string& s, float size, Rgba color,
                TextAnchor alignment) {
    ui::Text* t = DefaultControls::text(parent, name, s, size, color, alignment);
    t->object()->tag = kTranslatable;
    return t;
}

// Relies on DefaultControls::button making the caption its first child. The colour goes on the
// button's own Image; the window's close button uses the same child index to enlarge its sign.
ui::Button* button(SceneObject* parent, const std::string& name, const std::string& s, Rgba color = DefaultControls::kAccent) {
    ui::Button* b = DefaultControls::button(parent, name, s);
    b->getComponent<ui::Image>()->color = color;
    b->object()->child(0)->tag = kTranslatable;
    return b;
}

// Stretches without insets, so the image covers its whole parent at whatever size that has. Dims,
// the loading picture and the fades are built on it.
ui::Image* fullScreen(SceneObject* parent, const std::string& name, Rgba color) {
    ui::Image* img = DefaultControls::image(parent, name, color);
    rt(img)->stretch();
    return img;
}

// The window layout both templates share: child 0 is the panel holding, by index, the header
// bar (its child 0 the header text), the title, the body and the main button.
SceneObject* windowTemplate(SceneObject* parent, const std::string& name, Vec2 size) {
    ui::Image* dim = fullScreen(parent, name, kDim); // takes the clicks meant for what lies behind
    SceneObject* root = dim->object();
    // The component sits on the root and not on the panel: the callers fetch it from the root they
    // get back, and switching the root hides dim and panel together.
    root->addComponent<TemplateWindow>();

    ui::Image* panel = DefaultControls::panel(root, "Window", kWindow);
    rt(panel)->sizeDelta = size;
    // Added to the panel alone, so the opening scale does not shrink the dim around it.
    auto* pop = panel->object()->addComponent<AnimatedWindow>();
    pop->StartScale = 0.6f;

    // Has to be the first child made. Header, title and description take indexes 0 to 2, and the
    // button a caller adds afterwards becomes index 3, which is the layout promised above.
    ui::Image* header = DefaultControls::panel(panel->object(), "Header", kHeaderBar);
    // Twelve units narrower than the window and 6 below its top, which leaves an even margin of 6:
    // a window 600 wide gets a bar of 588.
    rt(header)->place({0.5f, 1.0f}, {0, -6}, {size.x - 12, 48});
    rt(header)->pivot = {0.5f, 1.0f};
    // The close button takes up 6 + 40 = 46 units at the right end, so an inset of 56 keeps long
    // headers clear of it. The same inset on the left keeps the text centred.
    label(header->object(), "Text", "", 22, Rgba::white(), TextAnchor::MiddleCenter)->getComponent<ui::RectTransform>()->stretch(56, 0, 56, 0);
    // A way out of every window, confirmation or not: it closes without acting.
    ui::Button* close = button(header->object(), "Close", "×", Rgba(1, 1, 1, 0.08f));
    rt(close)->place({1.0f, 0.5f}, {-6, 0}, {40, 36});
    close->object()->child(0)->getComponent<ui::Text>()->fontSize = 28.0f;
    close->onClick.addListener([w = Ref<TemplateWindow>(root->getComponent<TemplateWindow>())] {
        if (w) w->Deactivate();
    });

    ui::Text* title = label(panel->object(), "Title", "", 32, Rgba::white(), TextAnchor::MiddleCenter);
    rt(title)->place({0.5f, 1.0f}, {0, -64}, {size.x - 48, 48});
    title->wrap = false;

    ui::Text* body = label(panel->object(), "Description", "", 22, kBodyText, TextAnchor::UpperCenter);
    // The insets of 100 and 124 leave 12 units each to the main button, whose top is at 28 + 60 =
    // 88, and to the title, whose lower edge is at 64 + 48 = 112.
    rt(body)->stretch(36, 100, 36, 124);
    return root;
}

// Takes the action as a member pointer, so one helper can bind different buttons to different
// TemplateWindow methods.
void listen(ui::Button* b, Ref<TemplateWindow> w, void (TemplateWindow::*action)()) {
    // The Ref is copied along with the button when the template is copied, and then names the
    // copy's component.
    b->onClick.addListener([w, action] {
        if (TemplateWindow* t = w.get()) (t->*action)();
    });
}

// The plain template with a single button. It comes back active and with empty texts;
// buildSceneShell hides it.
SceneObject* messageWindow(SceneObject* parent) {
    SceneObject* root = windowTemplate(parent, "WindowTemplate", {600, 310});
    SceneObject* panel = root->child(0);
    ui::Button* ok = button(panel, "Button", "");
    rt(ok)->place({0.5f, 0.0f}, {0, 28}, {240, 60});
    rt(ok)->pivot = {0.5f, 0.0f};
    listen(ok, root->getComponent<TemplateWindow>(), &TemplateWindow::ButtonClick);
    return root;
}

// Two buttons instead of one. The left one runs ButtonClick2, while the right one runs
// ButtonClick, the method the message window's only button uses too.
SceneObject* missionFailedWindow(SceneObject* parent) {
    SceneObject* root = windowTemplate(parent, "MissionFailedWindow", {620, 310});
    SceneObject* panel = root->child(0);
    auto w = Ref<TemplateWindow>(root->getComponent<TemplateWindow>());
    ui::Button* again = button(panel, "Button", "");
    // Centres 280 apart with a width of 250 leave a gap of 30 between the two buttons.
    rt(again)->place({0.5f, 0.0f}, {-140, 28}, {250, 60});
    rt(again)->pivot = {0.5f, 0.0f};
    listen(again, w, &TemplateWindow::ButtonClick2);
    ui::Button* back = button(panel, "Button2", "", kSecondary);
    rt(back)->place({0.5f, 0.0f}, {140, 28}, {250, 60});
    rt(back)->pivot = {0.5f, 0.0f};
    listen(back, w, &TemplateWindow::ButtonClick);
    return root;
}

// Each handler in this menu calls Pause() first, the same call Resume makes to leave the menu, and
// only then does its own work. A new entry should keep that order. Rows step down by 82: -140,
// -222, -304, -386.
SceneObject* pauseMenu(SceneObject* parent, CallScene* controller, const std::string& sceneName) {
    SceneObject* root = fullScreen(parent, "PauseMenu", kDim)->object();
    ui::Image* panel = DefaultControls::panel(root, "Panel", kWindow);
    rt(panel)->sizeDelta = {420, 400};
    panel->object()->addComponent<AnimatedWindow>()->StartScale = 0.7f;
    ui::Text* title = label(panel->object(), "Title", "Paused", 36, Rgba::white(), TextAnchor::MiddleCenter);
    rt(title)->place({0.5f, 1.0f}, {0, -56}, {360, 56});

    Ref<CallScene> c(controller);
    ui::Button* resume = button(panel->object(), "Resume", "Resume");
    rt(resume)->place({0.5f, 1.0f}, {0, -140}, {300, 64});
    resume->onClick.addListener([c] {
        if (c) c->Pause();
    });
    ui::Button* settings = button(panel->object(), "Settings", "Settings", kSecondary);
    rt(settings)->place({0.5f, 1.0f}, {0, -222}, {300, 64});
    settings->onClick.addListener([c] {
        if (!c) return;
        c->Pause();
        // Looked up on the click and not while the menu is built, so the settings window may be
        // created after the shell. In a scene without one only the Pause() call takes effect.
        if (SceneObject* w = findObjectIncludingInactive(*c->object()->scene(), "SettingsWindow"))
            w->setActive(true);
    });
    ui::Button* menu = button(panel->object(), "MainMenu", "Main menu", kSecondary);
    rt(menu)->place({0.5f, 1.0f}, {0, -304}, {300, 64});
    menu->onClick.addListener([c] {
        if (!c) return;
        c->Pause();
        c->LoadScene("Menu");
    });
    // The main menu is where that button would lead.
    if (sceneName == "Menu") {
        // The button is only hidden, so the object stays in the tree; the panel gives up 80 units
        // of height for the missing row.
        menu->object()->setActive(false);
        rt(panel)->sizeDelta = {420, 320};
    }
    // In flight the way back to the building, where the next rocket is built.
    if (sceneName == "Launch") {
        // Takes over the third row, pushes the main menu button to a fourth and makes the panel 80
        // taller. Its lowest button then ends at 386 + 64 = 450 of 480.
        ui::Button* building = button(panel->object(), "AssemblyBuilding", "Assembly building", kSecondary);
        rt(building)->place({0.5f, 1.0f}, {0, -304}, {300, 64});
        rt(menu)->place({0.5f, 1.0f}, {0, -386}, {300, 64});
        rt(panel)->sizeDelta = {420, 480};
        building->onClick.addListener([c] {
            if (!c) return;
            c->Pause();
            c->LoadScene("RocketAssembly");
        });
    }
    // Back in the building after a flight, its report is a tap away.
    if (sceneName == "RocketAssembly" && !TelemetryRecorder::lastFlight.empty()) {
        // May use the same row as the assembly building button, since the two scene names exclude
        // each other. The flight record is tested while the shell is built, so the button does not
        // come or go during the scene.
        ui::Button* report = button(panel->object(), "FlightReport", "Flight report", kSecondary);
        rt(report)->place({0.5f, 1.0f}, {0, -304}, {300, 64});
        rt(menu)->place({0.5f, 1.0f}, {0, -386}, {300, 64});
        rt(panel)->sizeDelta = {420, 480};
        report->onClick.addListener([c] {
            if (!c) return;
            c->Pause();
            FlightReport::Open(*c->object()->scene());
        });
    }
    root->setActive(false);
    return root;
}

SceneObject* buildARocketNotice(SceneObject* parent) {
    ui::Image* panel = DefaultControls::panel(parent, "BuildARocket", kWindow);
    // The notice only informs, so its panel does not catch the pointer.
    panel->raycastTarget = false;
    rt(panel)->place({0.5f, 1.0f}, {0, -90}, {560, 110});
    ui::Text* head = label(panel->object(), "Title", "Nothing to launch", 28, Rgba(1.0f, 0.78f, 0.3f, 1), TextAnchor::MiddleCenter);
    rt(head)->place({0.5f, 1.0f}, {0, -30}, {520, 40});
    ui::Text* body = label(panel->object(), "Description", "Build a rocket first: place at least one part.", 21, kBodyText,
                           TextAnchor::MiddleCenter);
    body->shrinkToFit = true; // two lines of a longer sentence still fit the notice
    rt(body)->place({0.5f, 0.0f}, {0, 28}, {520, 36});
    panel->object()->setActive(false);
    return panel->object();
}

// Hands the controller two things to work with, the picture and the bar, and returns the picture's
// object as well. FadeDef and loadingScreen therefore refer to the same object, once as the object
// and once as its Image.
SceneObject* loadingScreen(SceneObject* parent, CallScene* controller) {
    ui::Image* picture = fullScreen(parent, "FadeDef", Rgba::white());
    controller->loadingScreen = picture;

    // A dark strip 120 high along the lower edge, so the text and the bar stay readable on a
    // bright picture.
    ui::Image* shade = DefaultControls::image(picture->object(), "Shade", Rgba(0, 0, 0, 0.55f));
    rt(shade)->anchorMin = {0, 0};
    rt(shade)->anchorMax = {1, 0};
    rt(shade)->pivot = {0.5f, 0};
    rt(shade)->sizeDelta = {0, 120};

    ui::Text* loading = label(picture->object(), "Loading", "Loading...", 30, Rgba::white(), TextAnchor::MiddleLeft);
    rt(loading)->place({0, 0}, {80, 64}, {600, 40});
    rt(loading)->pivot = {0, 0};
    loading->wrap = false;

    ui::Image* track = DefaultControls::panel(picture->object(), "ProgressTrack", Rgba(1, 1, 1, 0.2f));
    rt(track)->anchorMin = {0, 0};
    rt(track)->anchorMax = {1, 0};
    rt(track)->pivot = {0.5f, 0};
    // With the anchors at both sides, the width here is added to the parent's: -160 leaves 80
    // units free at each end, in line with the loading text. On a parent 1280 wide the track is
    // 1120.
    rt(track)->sizeDelta = {-160, 18};
    rt(track)->setAnchoredPosition({0, 34});
    track->border = {8, 8, 8, 8};

    ui::Image* bar = DefaultControls::image(track->object(), "sliderBar", DefaultControls::kAccent);
    rt(bar)->stretch(3, 3, 3, 3);
    // Progress shows through fillAmount, not through the bar's size, so the rectangle stays fixed
    // inside the track.
    bar->fillMethod = ui::FillMethod::Horizontal;
    bar->fillAmount = 0.0f;
    controller->sliderBar = bar;

    picture->object()->setActive(false);
    return picture->object();
}

// The image is created with the starting alpha already, so its first frame is right even before
// ScreenFade has run. The duration is the controller's own constant, which keeps the two in step.
SceneObject* fade(SceneObject* parent, const std::string& name, float from, float to) {
    ui::Image* img = fullScreen(parent, name, Rgba(0.01f, 0.01f, 0.03f, from));
    auto* f = img->object()->addComponent<ScreenFade>();
    f->from = from;
    f->to = to;
    f->duration = float(CallScene::kFadeTime);
    img->object()->setActive(false);
    return img->object();
}

} // namespace

// Goes through the scene's whole object list, so the cost grows with the scene. Objects waiting to
// be destroyed are passed over, otherwise a window on its way out could be returned in place of
// its successor. With duplicate names the first in the list wins; without a match the result is
// null.
SceneObject* findObjectIncludingInactive(Scene& scene, const std::string& name) {
    for (const auto& o : scene.objects())
        if (!o->destroyPending() && o->name == name) return o.get();
    return nullptr;
}

void buildSceneShell(Scene& scene, SceneObject* canvas, const std::string& sceneName) {
    // Its own canvas, sorted in front of the scene's, so the fades and windows cover whatever
    // the scene adds to its canvas later.
    SceneObject* root = DefaultControls::canvas(scene, "SceneController");
    auto* own = root->getComponent<ui::Canvas>();
    auto* sceneCanvas = canvas ? canvas->getComponent<ui::Canvas>() : nullptr;
    // A null canvas, or an object without a Canvas, counts as order 0 and gives 100; a scene
    // canvas at order 5 gives 105.
    own->sortingOrder = (sceneCanvas ? sceneCanvas->sortingOrder : 0) + 100;

    // Created before its objects so their references can be set as they are made; it awakes
    // only once the scene runs.
    auto* controller = root->addComponent<CallScene>();
    controller->sceneName = sceneName;
    controller->md = MenuData::shared();
    root->addComponent<TranslationManager>();

    controller->Menu = pauseMenu(root, controller, sceneName);
    controller->BuildARocket = buildARocketNotice(root);

    // Created after the pause menu and the notice but before the fades, so whatever is put in it
    // appears over the former and under the latter.
    SceneObject* center = DefaultControls::element(root, "Center")->object();
    rt(center)->stretch();
    auto* click = center->addComponent<AudioSource>();
    click->clip = Synth::effect(SoundEffect::ButtonClick);
    click->outputMixer = SettingsManager::sharedEffectsMixer(); // follows the effects level

    SceneObject* window = messageWindow(root);
    // The window builders return active roots, unlike the menu, notice and fade builders, so both
    // templates have to be switched off here.
    window->setActive(false);
    controller->WindowTemplate = window;
    SceneObject* failed = missionFailedWindow(root);
    failed->setActive(false);
    controller->MissionFailedWindow = failed;

    // Front to back at the end: the fade-out ends black, the loading screen comes up over it,
    // and the next scene's fade-in starts black.
    controller->FadeOut = fade(root, "FadeOut", 0.0f, 1.0f);
    controller->FadeDef = loadingScreen(root, controller);
    controller->FadeIn = fade(root, "FadeIn", 1.0f, 0.0f);

    // Created without a parent, so it stands in the scene beside the shell and not under its
    // canvas.
    if (sceneName == "RocketAssembly") scene.createObject("DeleteRocket")->addComponent<DeleteRocket>();
}

} // namespace ZelvarG
