// The title screen, built as the game builds it, played headless at a fixed frame time.
#include "scenes/GameScenesFixture.h"

#include <filesystem>
#include <fstream>

using namespace zelvar;
using ZelvarG::CallScene;
using ZelvarG::SplashScreen;

namespace ZelvarG {
// Enters the real menu scene and checks what a player meets there: the splash, the first-start
// greeting, the buttons and the translation tags. A settings profile on disk decides whether a
// start counts as the first, so most tests write one before entering. The splash covers the
// buttons for three seconds, so tests that click with the pointer run past it first, while those
// that call press() on a button need not wait. The builder is declared here so that one test can
// register the menu with no other scene.
void buildMenuScene(zelvar::Scene& scene);
}

namespace {

class MenuSceneTest : public GameScenesTest {
protected:
    void writeSettingsProfile() {
        // The folder has to exist first, because an ofstream creates the file but not its
        // directories.
        std::filesystem::create_directories(data / "GameSettings");
        // The temporary stream closes at the end of the statement, so the profile is on disk
        // before a scene is entered.
        std::ofstream(data / "GameSettings" / "SettingsProfile.txt") << "{}";
    }
    SceneObject* inactiveOrNot(const std::string& name) { return ZelvarG::findObjectIncludingInactive(*scene, name); }
    ui::Button* button(const std::string& name) {
        SceneObject* o = scene->find(name);
        return o ? o->getComponent<ui::Button>() : nullptr;
    }
    /// A left click at a point of the 1280 x 720 screen (y up), over two frames.
    void click(float x, float y) {
        auto at = [x, y](InputEvent::Type t) {
            InputEvent e;
            e.type = t;
            e.position = {x, y};
            return e;
        };
        Input::queueEvent(at(InputEvent::Type::MouseMove));
        Input::queueEvent(at(InputEvent::Type::MouseDown));
        frames(1);
        // Released a frame after the press, so the interface sees the button held and then let go.
        Input::queueEvent(at(InputEvent::Type::MouseUp));
        frames(1);
    }
};

} // namespace

TEST_F(MenuSceneTest, TheSplashShowsForThreeSecondsOncePerRun) {
    writeSettingsProfile();
    enter("Menu");
    SceneObject* splash = inactiveOrNot("Splash");
    ASSERT_NE(splash, nullptr);
    // The two runs bracket the three seconds: still shown at 2.9, gone at 3.1.
    run(2.9);
    EXPECT_TRUE(splash->activeSelf());
    run(0.2);
    EXPECT_FALSE(splash->activeSelf());
    EXPECT_TRUE(SplashScreen::gamestarted);

    enter("Menu");
    ASSERT_NE(inactiveOrNot("Splash"), nullptr);
    EXPECT_FALSE(inactiveOrNot("Splash")->activeSelf()) << "re-entering the menu shows no splash";
}

TEST_F(MenuSceneTest, TheDataFolderIsPreparedBeforeTheControllerLooksAtTheFirstStart) {
    // The first start must be the first pass: both share one data folder, and the profile written
    // in the second pass would end the first-start state.
    for (bool firstStart : {true, false}) {
        SCOPED_TRACE(firstStart);
        // Forgets the folders prepared by the pass before, so this entry to the menu prepares them
        // again.
        ZelvarG::GameFolders::resetStatics();
        if (!firstStart) writeSettingsProfile();
        enter("Menu");
        EXPECT_TRUE(std::filesystem::exists(data / "Rockets" / "Persistent" / "Persistent.build"));
        EXPECT_EQ(inactiveOrNot("Welcome")->activeSelf(), firstStart);
        ASSERT_NE(center(), nullptr);
        EXPECT_EQ(center()->childCount(), firstStart ? 1u : 0u) << "the example-rocket message";
    }
}

TEST_F(MenuSceneTest, StartClickedWithTheMouseGoesToTheBuildingOrReportsItMissing) {
    writeSettingsProfile();
    // A build without the assembly building: only the menu is registered.
    SceneManager::resetStatics();
    SceneManager::registerScene("Menu", ZelvarG::buildMenuScene);
    enter("Menu");
    run(3.1); // past the splash, which covers the buttons
    ui::Button* start = button("StartButton");
    ASSERT_NE(start, nullptr);
    Vec2 middle = start->getComponent<ui::RectTransform>()->screenRect().center();

    {
        LogCapture log;
        click(middle.x, middle.y);
        run(2.0);
        EXPECT_EQ(log.count("missing"), 1) << "no assembly building in this build";
        EXPECT_EQ(activeName(), "Menu");
        // The request is dropped after the report, so the later click starts from a clear flag.
        EXPECT_FALSE(CallScene::loadScene);
    }

    registerStandIn("RocketAssembly");
    click(middle.x, middle.y);
    // The click only raises the request; the scene changes within the 1.2 seconds run next.
    EXPECT_TRUE(CallScene::loadScene);
    run(1.2);
    EXPECT_EQ(activeName(), "RocketAssembly");
}

TEST_F(MenuSceneTest, SettingsOpensTheSettingsWindowAndQuitAsksTheAppToEnd) {
    writeSettingsProfile();
    enter("Menu");
    SceneObject* settings = inactiveOrNot("SettingsWindow");
    ASSERT_NE(settings, nullptr);
    ASSERT_FALSE(settings->activeSelf());
    button("SettingsButton")->press();
    EXPECT_TRUE(settings->activeSelf());

    EXPECT_FALSE(App::quitRequested());
    button("QuitButton")->press();
    EXPECT_TRUE(App::quitRequested());
}

TEST_F(MenuSceneTest, EveryTextThePlayerReadsIsMarkedForTranslation) {
    writeSettingsProfile();
    enter("Menu");
    int texts = 0;
    auto languageName = [](const SceneObject* o) {
        // Starts at the object itself and climbs its parents, so text at any depth under the
        // selector is exempt.
        for (; o; o = o->parent())
            if (o->name == "LanguageSelector") return true;
        return false;
    };
    for (const auto& o : scene->objects()) {
        // The version and the names of the languages read the same in every language.
        if (!o->getComponent<ui::Text>() || o->name == "Version" || languageName(o.get())) continue;
        ++texts;
        EXPECT_EQ(o->tag, "TranslatableText") << o->name << " under " << (o->parent() ? o->parent()->name : "-");
    }
    // Without this the loop would also pass on a menu where it found no text.
    EXPECT_GT(texts, 10);
}

TEST_F(MenuSceneTest, TheFirstStartsWelcomeButtonTakesThePlayerIntoTheBuilding) {
    ZelvarG::GameFolders::resetStatics();
    registerStandIn("RocketAssembly");
    enter("Menu");
    SceneObject* welcome = inactiveOrNot("Welcome");
    ASSERT_NE(welcome, nullptr);
    ASSERT_TRUE(welcome->activeSelf());
    run(3.1); // past the splash
    ASSERT_EQ(center()->childCount(), 1u) << "the example-rocket notice of a first run";
    // Clicked where the player sees it: the greeting is in front of the notice.
    SceneObject* ok = scene->find("SceneController/Welcome/Window/Button");
    ASSERT_NE(ok, nullptr);
    const Vec2 at = ok->getComponent<ui::RectTransform>()->screenRect().center();
    click(at.x, at.y);
    EXPECT_FALSE(welcome->activeSelf());
    // The notice is still open, so the click reached the greeting alone.
    EXPECT_EQ(center()->childCount(), 1u) << "the click went to the notice behind the greeting";
    run(1.2);
    EXPECT_EQ(activeName(), "RocketAssembly") << "\"Let's build\" only closed the window";
}
