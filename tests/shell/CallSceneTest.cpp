// The scene controller: creation, pause, scene changes behind the fades and the loading
// screen, the launch control.
#include "shell/CallSceneFixture.h"

#include "engine/core/FrameLoop.h"
#include "engine/core/Time.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/TestFolder.h"
#include "scenes/BrowserUi.h"
#include "shell/MenuData.h"

#include <filesystem>
#include <fstream>

#include <algorithm>
#include <vector>

using namespace zelvar;
using ZelvarG::CallScene;

// Each shared flag is first set to the opposite of what the new scene should leave, so a reset
// that did not happen shows up. LoadVABRocket is the exception: creation has to leave it true.
TEST_F(CallSceneTest, CreationResetsTheSharedStateAndFadesIn) {
    struct Case {
        const char* scene;
        bool vabMode;
    } cases[] = {{"RocketAssembly", true}, {"Launch", false}, {"Menu", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        CallScene::GamePaused = true;
        CallScene::loadScene = true;
        CallScene::VABMode = !c.vabMode;
        CallScene::LoadVABRocket = true;
        Time::timeScale = 0.0f;
        enter(c.scene);
        CallScene* cs = controller();
        ASSERT_NE(cs, nullptr);
        EXPECT_FALSE(CallScene::GamePaused);
        EXPECT_FALSE(CallScene::loadScene);
        EXPECT_EQ(CallScene::VABMode, c.vabMode);
        EXPECT_TRUE(CallScene::LoadVABRocket) << "left to the flight loader";
        EXPECT_EQ(Time::timeScale, 1.0f);
        EXPECT_EQ(cs->sceneName, c.scene);

        const auto& art = cs->md->LoadArt;
        ASSERT_FALSE(art.empty());
        EXPECT_NE(std::find(art.begin(), art.end(), cs->loadingScreen->texture), art.end());

        // enter() has already run one frame. With 48 more the scene is 49 frames old (0.98 s) and
        // the fade still shows; 3 more make 52 frames (1.04 s) and it is gone, which brackets a
        // fade of one second.
        EXPECT_TRUE(cs->FadeIn->activeSelf());
        run(0.96);
        EXPECT_TRUE(cs->FadeIn->activeSelf());
        run(0.06);
        EXPECT_FALSE(cs->FadeIn->activeSelf());
        // Creating a scene does not clear this flag, so the test does it before the next case.
        CallScene::LoadVABRocket = false;
    }
}

TEST_F(CallSceneTest, TheExampleRocketMessageShowsWhileThisIsTheFirstStart) {
    for (bool first : {true, false}) {
        SCOPED_TRACE(first);
        ZelvarG::GameFolders::firstTimeInGame = first;
        enter("RocketAssembly");
        ASSERT_NE(center(), nullptr);
        // This has to be an ASSERT: the lines below take child 0, which is there only on the first
        // start.
        ASSERT_EQ(center()->childCount(), first ? 1u : 0u);
        if (!first) continue;
        SceneObject* w = center()->child(0);
        EXPECT_EQ(textAt(w, {0, 0, 0}), "  ");
        EXPECT_EQ(textAt(w, {0, 1}), "例如火箭");
        EXPECT_EQ(textAt(w, {0, 2}), "装载了一个示例火箭。用它作为你自己的火箭基地!");
        EXPECT_EQ(textAt(w, {0, 3, 0}), "关闭");
        EXPECT_EQ(w->getComponent<ZelvarG::TemplateWindow>()->windowFunction, 0);
    }
}

TEST_F(CallSceneTest, EscapeOpensThePauseMenuAndEscapeAgainClosesIt) {
    enter("Launch");
    CallScene* cs = controller();
    auto* click = center()->getComponent<AudioSource>();
    ASSERT_FALSE(cs->Menu->activeSelf());

    // The tap spans two frames, so this also shows that holding the key for a frame and then
    // releasing it toggles the menu once.
    tapKey(KeyCode::Escape);
    EXPECT_TRUE(cs->Menu->activeSelf());
    EXPECT_TRUE(CallScene::GamePaused);
    EXPECT_TRUE(click->isPlaying());
    EXPECT_EQ(Time::timeScale, 1.0f) << "the pause menu does not stop time";

    tapKey(KeyCode::Escape);
    EXPECT_FALSE(cs->Menu->activeSelf());
    EXPECT_FALSE(CallScene::GamePaused);

    // The menu's own Resume button closes it as well.
    tapKey(KeyCode::Escape);
    cs->Menu->find("Panel/Resume")->getComponent<ui::Button>()->press();
    EXPECT_FALSE(cs->Menu->activeSelf());
    EXPECT_FALSE(CallScene::GamePaused);
}

TEST_F(CallSceneTest, ThePauseMenuSettingsButtonOpensTheSettingsWindowWhenThereIsOne) {
    enter("Launch");
    CallScene* cs = controller();
    auto* settings = cs->Menu->find("Panel/Settings")->getComponent<ui::Button>();
    {
        LogCapture log;
        cs->Pause();
        settings->press();
        // With no settings window in the scene, the button still closes the pause menu and ends
        // the pause.
        EXPECT_FALSE(CallScene::GamePaused);
    }
    // The button has no link to the window other than the object's name, and the window starts
    // hidden, so the lookup has to work for an inactive object too.
    SceneObject* window = scene->createObject("SettingsWindow");
    window->setActive(false);
    cs->Pause();
    settings->press();
    EXPECT_TRUE(window->activeSelf());
    EXPECT_FALSE(cs->Menu->activeSelf());
}

// With no part in the building, VAB() shows a notice and sets neither load flag. The notice's time
// is bracketed by frames: after 148 (2.96 s) it still shows, after 151 (3.02 s) it is gone.
TEST_F(CallSceneTest, LaunchWithAnEmptyConstructionShowsTheNoticeForThreeSecondsAndStays) {
    partsInAssembly = 0;
    enter("RocketAssembly");
    CallScene* cs = controller();
    cs->VAB();
    EXPECT_TRUE(cs->BuildARocket->activeSelf());
    EXPECT_FALSE(CallScene::LoadVABRocket);
    EXPECT_FALSE(CallScene::loadScene);
    run(2.96);
    EXPECT_TRUE(cs->BuildARocket->activeSelf());
    run(0.06);
    EXPECT_FALSE(cs->BuildARocket->activeSelf());
    // One more second would be enough for a fade that had been started by mistake to run out and
    // change the scene.
    run(1.0);
    EXPECT_EQ(activeName(), "RocketAssembly");
    EXPECT_FALSE(cs->FadeOut->activeSelf());
}

// Reads the progress bar after every frame's tasks, before a finished load swaps the scene.
struct BarProbe : FrameHook {
    // A Ref turns empty when its object is destroyed. The bar goes away with the old scene while
    // the hook goes on being called, so render() tests it before reading.
    Ref<ui::Image> bar;
    std::vector<float> fills;
    void render(Scene&) override {
        if (bar) fills.push_back(bar->fillAmount);
    }
};

// Follows one launch through its stages: VAB() sets the flags and starts the fade, the loading
// screen replaces the camera's picture after about one second, and the flight scene takes over a
// few frames later. The bar is sampled in each frame on the way.
TEST_F(CallSceneTest, LaunchWithAPartChangesToTheFlightSceneBehindTheFadeAndTheLoadingScreen) {
    partsInAssembly = 1;
    enter("RocketAssembly");
    CallScene* cs = controller();
    Ref<SceneObject> camera = Camera::main()->object();
    BarProbe probe;
    probe.bar = cs->sliderBar;
    FrameLoop::addHook(&probe);

    LogCapture log;
    cs->VAB();
    EXPECT_TRUE(CallScene::LoadVABRocket);
    EXPECT_TRUE(CallScene::loadScene);
    EXPECT_EQ(cs->ToLoadScene, "Launch");
    EXPECT_TRUE(cs->FadeOut->activeSelf());
    EXPECT_GE(log.count("not saved"), 1) << "the building tries to save through \"FileSystem\"";

    // After 48 frames (0.96 s) the fade is still running and the camera is on. The 3 frames that
    // follow bring it to 51 (1.02 s), past the one-second mark where the loading screen comes up.
    run(0.96);
    EXPECT_FALSE(cs->FadeDef->activeSelf());
    EXPECT_TRUE(camera->activeSelf());
    run(0.06);
    // The old scene must still be there at this point, because the next lines read objects through
    // `cs`, which belongs to it.
    ASSERT_EQ(activeName(), "RocketAssembly");
    EXPECT_TRUE(cs->FadeDef->activeSelf());
    EXPECT_FALSE(camera->activeSelf()) << "the main camera is off while the loading screen shows";

    frames(5);
    FrameLoop::removeHook(&probe);
    EXPECT_EQ(activeName(), "Launch");
    // back() and front() below need at least one sample, hence the ASSERT. The sorted check means
    // that the bar stayed put or grew from frame to frame and did not jump back.
    ASSERT_FALSE(probe.fills.empty());
    EXPECT_FLOAT_EQ(probe.fills.back(), 1.0f) << "full before the new scene replaces the old";
    EXPECT_TRUE(std::is_sorted(probe.fills.begin(), probe.fills.end()));
    EXPECT_LT(probe.fills.front(), 1.0f);

    // The next scene's controller starts clean.
    EXPECT_FALSE(CallScene::loadScene);
    EXPECT_FALSE(CallScene::VABMode);
    // The flag outlives the scene change on purpose of the launch: it tells the flight scene to
    // load the vehicle from the building, so the new controller must not clear it.
    EXPECT_TRUE(CallScene::LoadVABRocket);
    EXPECT_TRUE(controller()->FadeIn->activeSelf());
}

// The fill is the progress divided by 0.9 and held to 0..1: 0.45 / 0.9 gives 0.5, 0.95 / 0.9 is
// about 1.06 and becomes 1, and -0.2 becomes 0.
TEST_F(CallSceneTest, TheBarIsFullOnceTheReportedProgressReachesNineTenths) {
    struct Case {
        float progress, fill;
    } cases[] = {{0.0f, 0.0f}, {0.45f, 0.5f}, {0.9f, 1.0f}, {0.95f, 1.0f}, {1.0f, 1.0f}, {-0.2f, 0.0f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(CallScene::progressFill(c.progress), c.fill) << c.progress;
}

TEST_F(CallSceneTest, LeavingTheBuildingTriesToSaveAndLeavingElsewhereDoesNot) {
    struct Case {
        const char* from;
        int saveAttempts;
    } cases[] = {{"RocketAssembly", 1}, {"Launch", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        enter(c.from);
        // Capturing starts after enter(), so messages logged while the scene was being built do
        // not count as save attempts.
        LogCapture log;
        controller()->LoadScene("Menu");
        EXPECT_EQ(log.count("construction in progress is not saved"), c.saveAttempts);
        // 60 frames cover the one-second fade and leave about ten for the load itself.
        run(1.2);
        EXPECT_EQ(activeName(), "Menu");
    }
}

TEST_F(CallSceneTest, AMissingSceneIsReportedAndTheGameCarriesOn) {
    enum class How { LoadScene, SimpleLoad, Launch };
    for (How how : {How::LoadScene, How::SimpleLoad, How::Launch}) {
        SCOPED_TRACE(int(how));
        // This drops the scenes that SetUp registered. With the building alone registered again,
        // "Launch" is as unknown as "Nowhere", so VAB() meets a missing scene as well.
        SceneManager::resetStatics();
        Time::forcedFrameTime = 0.02f;
        registerStandIn("RocketAssembly"); // and no "Launch", no "Nowhere"
        partsInAssembly = 1;
        enter("RocketAssembly");
        CallScene* cs = controller();
        LogCapture log;
        switch (how) {
        case How::LoadScene: cs->LoadScene("Nowhere"); break;
        case How::SimpleLoad: cs->SimpleLoad("Nowhere"); break;
        case How::Launch: cs->VAB(); break;
        }
        // Three seconds outlast the fade, so a load that went ahead in spite of the missing scene
        // would have shown its effects by now.
        run(3.0);
        EXPECT_EQ(activeName(), "RocketAssembly");
        EXPECT_EQ(log.count("missing"), 1);
        EXPECT_FALSE(CallScene::loadScene);
        EXPECT_FALSE(cs->FadeOut->activeSelf());
        EXPECT_FALSE(cs->FadeDef->activeSelf());
        tapKey(KeyCode::Escape);
        EXPECT_TRUE(cs->Menu->activeSelf()) << "still answers the player";
        cs->Pause();
        // The launch case may leave this set, and entering a scene does not reset it, so it is
        // cleared for what follows.
        CallScene::LoadVABRocket = false;
    }
}

TEST_F(CallSceneTest, SimpleLoadSwapsAtOnceWithoutFades) {
    enter("Launch");
    // Held as a Ref because the object dies with its scene; the empty Ref afterwards proves that
    // the old scene was really destroyed and not just left behind.
    Ref<SceneObject> fadeOut = controller()->FadeOut;
    duringNextFrame([this] { controller()->SimpleLoad("RocketAssembly"); });
    EXPECT_FALSE(fadeOut) << "the old scene went in one frame";
    EXPECT_EQ(activeName(), "RocketAssembly");
    EXPECT_FALSE(CallScene::loadScene);
}

TEST_F(CallSceneTest, ThePauseMenuLeadsBackToTheMainMenu) {
    enter("Launch");
    CallScene* cs = controller();
    cs->Pause();
    cs->Menu->find("Panel/MainMenu")->getComponent<ui::Button>()->press();
    EXPECT_FALSE(CallScene::GamePaused);
    EXPECT_TRUE(CallScene::loadScene);
    run(1.2);
    EXPECT_EQ(activeName(), "Menu");
    // The menu scene does have this button, but switched off. The building differs for its
    // "Panel/AssemblyBuilding" button, which is not created there at all.
    EXPECT_FALSE(controller()->Menu->find("Panel/MainMenu")->activeSelf()) << "no way to the menu from the menu";
}

TEST_F(CallSceneTest, ThePauseMenuInFlightLeadsBackToTheBuilding) {
    enter("RocketAssembly");
    EXPECT_FALSE(controller()->Menu->find("Panel/AssemblyBuilding")) << "only flight has a way back to the building";
    enter("Launch");
    CallScene* cs = controller();
    cs->Pause();
    cs->Menu->find("Panel/AssemblyBuilding")->getComponent<ui::Button>()->press();
    EXPECT_FALSE(CallScene::GamePaused);
    run(1.2);
    EXPECT_EQ(activeName(), "RocketAssembly");
}

// Fails a load after the loading screen has come up, the point where the camera is already off.
// The controller then has to undo the whole change: flag, both fades and camera, after which
// Escape must work again.
TEST_F(CallSceneTest, ALoadThatFailsUnderwayBringsTheSceneBack) {
    enter("Launch");
    CallScene* cs = controller();
    Ref<SceneObject> camera = Camera::main()->object();
    cs->LoadScene("RocketAssembly");
    run(1.02);
    ASSERT_TRUE(cs->FadeDef->activeSelf());
    ASSERT_FALSE(camera->activeSelf());

    // Another load replaces this one, which then reports itself failed.
    LogCapture log;
    auto other = SceneManager::loadSceneAsync("Menu");
    // Keeps the second load from swapping "Menu" in. Without this the flight scene could be
    // replaced, and its recovery could not be observed.
    other->allowSceneActivation = false;
    frames(2);
    EXPECT_EQ(log.count("could not be loaded"), 1);
    EXPECT_EQ(activeName(), "Launch");
    EXPECT_FALSE(CallScene::loadScene);
    EXPECT_FALSE(cs->FadeDef->activeSelf());
    EXPECT_FALSE(cs->FadeOut->activeSelf());
    EXPECT_TRUE(camera->activeSelf());
    tapKey(KeyCode::Escape);
    EXPECT_TRUE(cs->Menu->activeSelf());
}

TEST_F(CallSceneTest, LeavingTheBuildingSavesTheConstructionThroughFileSystem) {
    zelvar::test::TestFolder data;
    DataFolder::set(data.path());
    const std::filesystem::path persistent = data / "Rockets" / "Persistent" / "Persistent.build";
    std::filesystem::create_directories(persistent.parent_path());
    std::ofstream(persistent) << "{}";
    SceneManager::registerScene("RocketAssembly", [](Scene& s) {
        ZelvarG::buildSceneShell(s, ui::DefaultControls::canvas(s), "RocketAssembly");
        ZelvarG::buildFileSystem(s);
        s.createObject("Construction");
    });
    enter("RocketAssembly");
    LogCapture log;
    controller()->LoadScene("Menu");
    // An emptied construction gives up the persistent build: the save went through RocketSave.
    EXPECT_FALSE(std::filesystem::exists(persistent));
    EXPECT_EQ(log.count("not saved"), 0);
    run(1.2);
    EXPECT_EQ(activeName(), "Menu");
    // Undoes the set() above; CallSceneTest's own TearDown does not touch the data folder.
    DataFolder::reset();
}
