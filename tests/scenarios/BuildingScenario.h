#pragma once
// The assembly building played as a player plays it: the game's own scene, a fresh data folder,
// and a pointer that is either a finger or the mouse, driven through the real input queue one
// 0.02 s frame at a time. Optionally drawn into an offscreen window, for the thumbnails.
#include "assembly/PartCatalogue.h"
#include "assembly/RAUCore.h"
#include "flightui/LoadRocket.h"
#include "flightui/TelemetryRecorder.h"
#include "flight/KeplerMath.h"
#include "flight/PartGravity.h"
#include "flight/RocketManagement.h"
#include "flight/Universe.h"
#include "flight/gravity.h"
#include "assembly/VABMode.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Screen.h"
#include "engine/platform/TestFolder.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Image.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "partbehaviours/pipeManager.h"
#include "scenes/Scenes.h"
#include "shell/ShellFixture.h"
#include "shell/TemplateWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

enum class PointerKind { Finger, Mouse };

inline const char* pointerName(const ::testing::TestParamInfo<PointerKind>& info) {
    return info.param == PointerKind::Finger ? "Touch" : "Mouse";
}

class BuildingScenario : public ShellTest, public ::testing::WithParamInterface<PointerKind> {
protected:
    static constexpr float kFrame = 0.02f; ///< [s]

    void SetUp() override {
        ShellTest::SetUp();
        zelvar::Screen::resetStatics();
        zelvar::DataFolder::set(data.path());
        ZelvarG::RAUCore::resetStatics();
        // The view and the throttle outlive a scene by design, and so would outlive a test.
        ZelvarG::LoadRocket::resetStatics();
        ZelvarG::TelemetryRecorder::resetStatics(); // the last flight's report would show
        zelvar::ui::EventSystem::resetStatics();
        zelvar::ui::Canvas::resetStatics();
        ZelvarG::registerScenes();
        ASSERT_TRUE(ZelvarG::PartCatalogue::shared());
    }
    void TearDown() override {
        // A flight's focus, view, throttle and telemetry outlive its scene by design.
        ZelvarG::RocketManagement::resetStatics();
        ZelvarG::LoadRocket::resetStatics();
        ZelvarG::TelemetryRecorder::resetStatics();
        if (renderer) zelvar::FrameLoop::removeHook(renderer.get());
        zelvar::SceneManager::resetStatics();
        renderer.reset();
        window.reset();
        ZelvarG::RAUCore::resetStatics();
        ZelvarG::pipeManager::resetStatics();
        zelvar::RenderSettings::resetStatics();
        zelvar::QualitySettings::resetStatics();
        zelvar::Texture::resetStatics();
        zelvar::DataFolder::reset();
        ShellTest::TearDown();
    }

    /// Opens the building (after the drawing window, when one is wanted).
    void openBuilding() {
        ASSERT_TRUE(zelvar::SceneManager::loadScene("RocketAssembly"));
        scene = zelvar::SceneManager::activeScene();
        frames(60); // past the fade-in; the camera swings into its first view
        core = scene->find("RAUCore")->getComponent<ZelvarG::RAUCore>();
    }
    /// An offscreen 1280 x 720 window with the game's renderer in the frame loop; false when
    /// this machine has no GL.
    bool startDrawing() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        zelvar::QualitySettings::setLevel(0);
        zelvar::WindowOptions o;
        o.headless = true;
        o.width = 1280;
        o.height = 720;
        std::string error;
        window = zelvar::Window::create(o, &error);
        if (!window) return false;
        renderer = std::make_unique<zelvar::Renderer>(true);
        zelvar::FrameLoop::addHook(renderer.get());
        zelvar::Screen::width = 1280;
        zelvar::Screen::height = 720;
        return true;
    }

    /// With ZELVAR_SCENARIO_SHOTS naming a folder (and a window to draw in), writes what the
    /// player sees now as `name`.png there, for looking at a run afterwards.
    void snapshot(const std::string& name) {
        const char* dir = std::getenv("ZELVAR_SCENARIO_SHOTS");
        if (!dir || !renderer) return;
        zelvar::FrameLoop::addHook(renderer.get());
        frames(1);
        zelvar::FrameLoop::removeHook(renderer.get());
        zelvar::Image img;
        if (renderer->readScreen(img)) img.savePng(std::string(dir) + "/" + name + ".png");
    }

    // --- where things are on the screen ------------------------------------------------------
    zelvar::SceneObject* object(const std::string& name) const {
        zelvar::SceneObject* o = scene->find(name);
        EXPECT_TRUE(o) << "no active object " << name;
        return o;
    }
    zelvar::Vec2 onScreen(const std::string& element) const {
        zelvar::SceneObject* o = object(element);
        if (!o) return {};
        const zelvar::Rect r = o->getComponent<zelvar::ui::RectTransform>()->screenRect();
        return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    }
    zelvar::Vec2 onScreen(zelvar::Vec3 world) const {
        const zelvar::Vec3 s = zelvar::Camera::main()->worldToScreenPoint(world);
        return {s.x, s.y};
    }
    std::vector<zelvar::SceneObject*> parts() const { return scene->findAllWithTag("RocketPart"); }
    zelvar::SceneObject* part(const std::string& name) const {
        for (zelvar::SceneObject* p : parts())
            if (p->name == name) return p;
        return nullptr;
    }

    // --- the pointer ---------------------------------------------------------------------------
    bool fingers() const { return GetParam() == PointerKind::Finger; }
    void send(zelvar::InputEvent::Type t, zelvar::Vec2 p) {
        zelvar::InputEvent e;
        e.type = t;
        e.position = p;
        e.fingerId = 0;
        zelvar::Input::queueEvent(e);
    }
    void down(zelvar::Vec2 p) {
        using T = zelvar::InputEvent::Type;
        if (fingers()) {
            send(T::TouchDown, p);
        } else {
            send(T::MouseMove, p);
            frames(1);
            send(T::MouseDown, p);
        }
        at = p;
        frames(1);
    }
    /// Slides the held pointer to p in `steps` frames.
    void moveTo(zelvar::Vec2 p, int steps = 6) {
        using T = zelvar::InputEvent::Type;
        const zelvar::Vec2 from = at;
        for (int i = 1; i <= steps; ++i) {
            send(fingers() ? T::TouchMove : T::MouseMove, from + (p - from) * (float(i) / float(steps)));
            frames(1);
        }
        at = p;
    }
    void up() {
        using T = zelvar::InputEvent::Type;
        send(fingers() ? T::TouchUp : T::MouseUp, at);
        frames(2);
    }
    void hold(float seconds) { frames(int(seconds / kFrame + 0.5f)); }
    void tap(zelvar::Vec2 p) {
        down(p);
        hold(0.1f);
        up();
    }
    void tap(const std::string& element) { tap(onScreen(element)); }

    zelvar::test::TestFolder data;
    std::unique_ptr<zelvar::Window> window;
    std::unique_ptr<zelvar::Renderer> renderer;
    ZelvarG::RAUCore* core = nullptr;
    zelvar::Vec2 at;
};

/// The player's gestures in the building, on top of the pointer.
class BuildingPlayer : public BuildingScenario {
protected:
    static constexpr float kAbove = 150.0f; ///< a new part shows this far above the pointer [px]

    /// The focused craft's flight body, nullptr when there is none (before Launch, after a crash).
    ZelvarG::PartGravity* craft() const {
        zelvar::SceneObject* c = ZelvarG::RocketManagement::RocketFocused.get();
        return c ? c->getComponent<ZelvarG::PartGravity>() : nullptr;
    }

    void key(zelvar::KeyCode k, bool down) {
        zelvar::InputEvent e;
        e.type = down ? zelvar::InputEvent::Type::KeyDown : zelvar::InputEvent::Type::KeyUp;
        e.key = k;
        zelvar::Input::queueEvent(e);
    }

    // What the player reads off the flight screen, exact, from the focused craft [m, m/s].
    float radius() const { return craft()->nearestBody()->Radius; }
    float apoapsis() const { return craft()->OE.Apoapsis - radius(); }
    float periapsis() const { return craft()->OE.Periapsis - radius(); }
    float altitude() const { return craft()->Altitude; }
    /// Away from the nearest planet's centre.
    zelvar::Vec3 localUp() const {
        ZelvarG::PartGravity* g = craft();
        return (g->object()->position() - g->NearestPlanet->position()).normalized();
    }
    float verticalSpeed() const { return zelvar::Vec3::dot(craft()->totalVelocity, localUp()); }
    std::string fuelText() const {
        zelvar::SceneObject* g = scene->find("FuelGauge");
        return g ? g->child(1)->getComponent<zelvar::ui::Text>()->text : "";
    }

    /// After Launch: runs frames until the flight scene is the active one and has settled in.
    bool waitForFlight(int maxFrames = 600) {
        for (int i = 0; i < maxFrames; ++i) {
            frames(1);
            zelvar::Scene* s = zelvar::SceneManager::activeScene();
            if (s && s != scene && s->find("Spacecrafts")) {
                scene = s;
                frames(30);
                return true;
            }
        }
        return false;
    }

    /// Launches the design in the building and sets the rocket on a circular orbit 100 km up:
    /// lifted with the universe, given the circular speed. The orbit's radius [m], 0 when the
    /// flight did not open.
    double launchOntoLowOrbit() {
        openBuilding();
        closeWindows();
        tap("LaunchButton");
        EXPECT_TRUE(waitForFlight()) << "the Launch button leads into the flight scene";
        closeWindows();
        auto* universe = ZelvarG::Universe::find(*scene);
        zelvar::SceneObject* focused = ZelvarG::RocketManagement::RocketFocused.get();
        auto* g = focused ? focused->getComponent<ZelvarG::PartGravity>() : nullptr;
        EXPECT_TRUE(universe && g);
        if (!universe || !g) return 0;
        universe->move({0, -100000.0, 0});
        frames(1);
        const double mu = double(g->nearestBody()->M) * double(ZelvarG::KeplerMath::G);
        const double r = g->nearestBody()->Radius + g->Altitude;
        g->fixVelocity = {float(std::sqrt(mu / r)), 0, 0};
        g->VelocityAdjust();
        return r;
    }

    /// Presses the palette button of `partName` (tab 0 unless given) and drags into the scene
    /// until the part, 150 px above the pointer, is over `target`; then lets go.
    void dragFromPalette(const std::string& partName, zelvar::Vec3 target, int tab = 0) {
        const std::string button = "Canvas/Palette/ItemsGrid/Grid" + std::to_string(tab) + "/" + partName;
        down(onScreen(button));
        moveTo(onScreen(target) - zelvar::Vec2{0, kAbove}, 10);
        hold(0.3f);
        up();
    }
    /// Holds a placed part until it is picked up, then drags it so the grab point is over
    /// `target` and lets go there.
    void pickUpAndDrop(zelvar::Vec3 grab, zelvar::Vec2 target) {
        down(onScreen(grab));
        hold(0.4f);
        moveTo(target, 12);
        hold(0.1f);
        up();
    }
    /// Taps a text field, clears it and types `text` and Return.
    void typeInto(const std::string& field, const std::string& text) {
        tap(field);
        zelvar::InputEvent e;
        e.type = zelvar::InputEvent::Type::Text;
        e.text = std::string(64, '\b') + text + "\n";
        zelvar::Input::queueEvent(e);
        frames(2);
    }
    /// Closes every open message window with its main button.
    void closeWindows() {
        hold(0.5f); // windows open with a short animation
        for (auto* w : scene->findObjectsOfType<ZelvarG::TemplateWindow>()) tap(mainButton(w));
        frames(2);
    }
    zelvar::Vec2 mainButton(ZelvarG::TemplateWindow* w) const {
        return w->object()->child(0)->child(3)->getComponent<zelvar::ui::RectTransform>()->screenRect().center();
    }
    /// "New": the building asks first; confirms.
    void newDesign() {
        tap("NewButton");
        hold(0.5f);
        auto windows = scene->findObjectsOfType<ZelvarG::TemplateWindow>();
        ASSERT_EQ(windows.size(), 1u) << "a confirmation window";
        EXPECT_EQ(windows[0]->windowFunction, 2);
        tap(mainButton(windows[0]));
        frames(2);
    }
    /// Holds one of the camera height buttons.
    void holdCameraButton(const std::string& name, float seconds) {
        down(onScreen(name));
        hold(seconds);
        up();
        hold(1.0f); // it coasts to a stop
    }
    zelvar::Vec3 top(zelvar::SceneObject* p) const {
        return p->position() + zelvar::Vec3{0, p->getComponent<ZelvarG::VABMode>()->Height, 0};
    }
    static ZelvarG::VABMode* vab(zelvar::SceneObject* p) { return p ? p->getComponent<ZelvarG::VABMode>() : nullptr; }
    static bool linked(zelvar::SceneObject* a, zelvar::SceneObject* b) {
        const auto& la = vab(a)->id_connected;
        const auto& lb = vab(b)->id_connected;
        return std::count(la.begin(), la.end(), vab(b)->id) == 1 && std::count(lb.begin(), lb.end(), vab(a)->id) == 1;
    }
};
