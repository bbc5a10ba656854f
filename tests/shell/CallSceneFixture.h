/*
 * Registers three small scenes under the game's scene names and gives tests the means to enter
 * one, feed it keys and step it frame by frame. A scene's contents are built when it is loaded,
 * not when it is registered. enter() comes first: it loads the scene, points the inherited `scene`
 * at it and runs one frame. Nothing here moves `scene` on when a test changes scenes later, so
 * activeName(), controller() and center() ask SceneManager for the active scene on each call.
 */
#pragma once
#include "engine/LogCapture.h"
#include "shell/ShellFixture.h"

#include "craft/GameFolders.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/input/InputEvent.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/DefaultControls.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "scenes/ShellUi.h"
#include "shell/CallScene.h"
#include "shell/SplashScreen.h"
#include "shell/TemplateWindow.h"

#include <functional>
#include <string>
#include <utility>

/// Small stand-ins for the game's three scenes, each with the scene shell, a camera and, when
/// asked, one part in the assembly building.
class CallSceneTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ZelvarG::GameFolders::resetStatics();
        ZelvarG::SplashScreen::resetStatics();
        for (const char* name : {"RocketAssembly", "Launch", "Menu"}) registerStandIn(name);
    }
    void TearDown() override {
        ShellTest::TearDown();
        ZelvarG::CallScene::resetStatics();
        ZelvarG::GameFolders::resetStatics();
    }

    void registerStandIn(const std::string& name) {
        // The name is captured by value because the builder runs long after this call has
        // returned. `this` is captured so that partsInAssembly is read at load time; a test sets
        // it before enter(), not after.
        zelvar::SceneManager::registerScene(name, [this, name](zelvar::Scene& s) {
            s.createObject("Main Camera")->addComponent<zelvar::Camera>();
            s.find("Main Camera")->tag = "MainCamera";
            zelvar::SceneObject* canvas = zelvar::ui::DefaultControls::canvas(s);
            ZelvarG::buildSceneShell(s, canvas, name);
            if (name == "RocketAssembly")
                for (int i = 0; i < partsInAssembly; ++i) s.createObject("Part" + std::to_string(i))->tag = "RocketPart";
        });
    }

    /// Makes `name` the active scene and runs its first frame.
    void enter(const std::string& name) {
        ASSERT_TRUE(zelvar::SceneManager::loadScene(name));
        scene = zelvar::SceneManager::activeScene();
        frames(1);
    }
    std::string activeName() const { return zelvar::SceneManager::activeScene()->name(); }
    ZelvarG::CallScene* controller() const {
        zelvar::SceneObject* o = zelvar::SceneManager::activeScene()->find("SceneController");
        return o ? o->getComponent<ZelvarG::CallScene>() : nullptr;
    }
    zelvar::SceneObject* center() const { return zelvar::SceneManager::activeScene()->find("Center"); }

    // Press and release go into separate frames, so the game sees one full frame with the key down
    // before the release arrives. A tap therefore costs two frames of game time.
    void tapKey(zelvar::KeyCode k) {
        zelvar::InputEvent down;
        down.type = zelvar::InputEvent::Type::KeyDown;
        down.key = k;
        zelvar::Input::queueEvent(down);
        frames(1);
        zelvar::InputEvent up = down;
        up.type = zelvar::InputEvent::Type::KeyUp;
        zelvar::Input::queueEvent(up);
        frames(1);
    }
    /// Runs `fn` inside the next frame (as a control would; scene swaps then wait for its end)
    /// and finishes that frame.
    void duringNextFrame(std::function<void()> fn) {
        struct OneShot : zelvar::Component {
            std::function<void()> fn;
            void update() override {
                // The function is moved out before it is called, so later updates of the same
                // component find it empty and do nothing.
                if (auto f = std::exchange(fn, nullptr)) f();
            }
        };
        zelvar::SceneManager::activeScene()->createObject("OneShot")->addComponent<OneShot>()->fn = std::move(fn);
        frames(1);
    }
    /// Runs frames for this much game time [s] at the fixed 0.02 s frame.
    void run(double seconds) { frames(int(seconds / 0.02 + 0.5)); }

    // Follows child indices down from the window; {0, 3, 0} is the first child of the fourth child
    // of the first child. A missing object or Text gives "<no text>", so a wrong path fails a
    // comparison instead of crashing.
    static std::string textAt(zelvar::SceneObject* window, std::initializer_list<size_t> path) {
        zelvar::SceneObject* o = window;
        for (size_t i : path) o = o ? o->child(i) : nullptr;
        auto* t = o ? o->getComponent<zelvar::ui::Text>() : nullptr;
        return t ? t->text : "<no text>";
    }
    static zelvar::ui::Button* buttonAt(zelvar::SceneObject* window, size_t index) {
        zelvar::SceneObject* panel = window->child(0);
        zelvar::SceneObject* b = panel ? panel->child(index) : nullptr;
        return b ? b->getComponent<zelvar::ui::Button>() : nullptr;
    }

    int partsInAssembly = 0;
};
