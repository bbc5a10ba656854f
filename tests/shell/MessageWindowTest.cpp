// Message windows: what GenerateWindow and the fixed windows show, and what their buttons do.
#include "shell/CallSceneFixture.h"

#include "craft/LoadButtonScroll.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/JsonRecord.h"
#include "engine/platform/TestFolder.h"
#include "shell/DeleteRocket.h"
#include "shell/SettingsManager.h"
#include "shell/Translation.h"

#include <filesystem>
#include <fstream>

using namespace zelvar;
using ZelvarG::CallScene;
using ZelvarG::TemplateWindow;

namespace {

// Compares channel by channel with a tolerance of 1e-6, far below one step of an 8-bit colour
// (about 0.004), so rounding passes but a different shade does not.
bool sameColor(Rgba a, Rgba b) {
    return std::abs(a.r - b.r) < 1e-6f && std::abs(a.g - b.g) < 1e-6f && std::abs(a.b - b.b) < 1e-6f &&
           std::abs(a.a - b.a) < 1e-6f;
}

// Walks the same path as textAt(w, {0, 0, 0}) but without null checks, so the window must be
// complete; the callers check the window or its texts first.
Rgba headerColor(SceneObject* w) { return w->child(0)->child(0)->child(0)->getComponent<ui::Text>()->color; }

} // namespace

// The colour is chosen by exact name. "red" in lower case and the empty name both end up white,
// the same as "White", so a misspelt name gives a readable header and no error.
TEST_F(CallSceneTest, TheWindowShowsItsTextsUnderCenterWithTheHeaderInItsColour) {
    struct Case {
        const char* colorName;
        Rgba color;
    } cases[] = {
        {"Red", {0.91f, 0.066f, 0.137f, 1}},
        {"Blue", {0.0f, 0.47f, 0.82f, 1}},
        {"White", {1, 1, 1, 1}},
        {"red", {1, 1, 1, 1}},
        {"", {1, 1, 1, 1}},
    };
    enter("RocketAssembly");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colorName);
        SceneObject* w = CallScene::GenerateWindow("Notice", c.colorName, "A title", "Some words", 0);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->parent(), center());
        // The copy has to be switched on by GenerateWindow, since the template it comes from is
        // kept inactive.
        EXPECT_TRUE(w->activeInHierarchy());
        EXPECT_EQ(textAt(w, {0, 0, 0}), "Notice");
        EXPECT_EQ(textAt(w, {0, 1}), "A title");
        EXPECT_EQ(textAt(w, {0, 2}), "Some words");
        EXPECT_TRUE(sameColor(headerColor(w), c.color));
    }
    EXPECT_FALSE(controller()->WindowTemplate->activeSelf()) << "the template itself stays hidden";
}

// Functions 1 to 3 get "Confirm". Everything else tried here gets the closing label, including
// numbers outside the known range such as -1 and 9. The number itself is stored unchanged on the
// window, even when nothing is tied to it.
TEST_F(CallSceneTest, TheMainButtonSaysConfirmOnlyForTheActingFunctions) {
    struct Case {
        int function;
        const char* label;
    } cases[] = {{0, "关闭"}, {1, "Confirm"}, {2, "Confirm"}, {3, "Confirm"}, {4, "关闭"}, {-1, "关闭"}, {9, "关闭"}};
    enter("RocketAssembly");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        SceneObject* w = CallScene::GenerateWindow("", "White", "t", "d", c.function);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(textAt(w, {0, 3, 0}), c.label);
        EXPECT_EQ(w->getComponent<TemplateWindow>()->windowFunction, c.function);
    }
}

TEST_F(CallSceneTest, TheDeleteWindowsAskForConfirmationInRed) {
    struct Case {
        // A pointer to a member function lets one loop run both openers; each is called on the
        // current controller below.
        void (CallScene::*open)();
        const char* title;
        const char* text;
        int function;
    } cases[] = {
        {&CallScene::GenerateDeleteCurrentCraftWindow, "Delete construction?",
         "This will delete your current building progress", 2},
        {&CallScene::GenerateDeleteSelectedCraftWindow, "Delete build?", "This will delete the build you selected", 3},
    };
    enter("RocketAssembly");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        size_t before = center()->childCount();
        (controller()->*c.open)();
        ASSERT_EQ(center()->childCount(), before + 1);
        // Windows are not replaced but added after those already open, so the new one sits at the
        // index that was the count before: 0 in the first case, 1 in the second.
        SceneObject* w = center()->child(before);
        EXPECT_EQ(textAt(w, {0, 0, 0}), "Confirmation");
        EXPECT_EQ(textAt(w, {0, 1}), c.title);
        EXPECT_EQ(textAt(w, {0, 2}), c.text);
        EXPECT_EQ(textAt(w, {0, 3, 0}), "Confirm");
        EXPECT_TRUE(sameColor(headerColor(w), {0.91f, 0.066f, 0.137f, 1}));
        EXPECT_EQ(w->getComponent<TemplateWindow>()->windowFunction, c.function);
    }
}

// The delay is bracketed by frames: after 98 (1.96 s) Center is still empty, after 101 (2.02 s)
// the window is there. Panel child 3 is the main button and child 4 the second one, which leads
// back to the building.
TEST_F(CallSceneTest, TheMissionFailedWindowOpensTwoSecondsLaterAndItsButtonsLaunchOrGoBack) {
    struct Case {
        size_t button;
        const char* leadsTo;
    } cases[] = {{3, "Launch"}, {4, "RocketAssembly"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leadsTo);
        enter("Launch");
        controller()->GenerateMissionFailedWindow();
        run(1.96);
        EXPECT_EQ(center()->childCount(), 0u);
        run(0.06);
        ASSERT_EQ(center()->childCount(), 1u);
        SceneObject* w = center()->child(0);
        EXPECT_EQ(w->getComponent<TemplateWindow>()->windowFunction, 4);
        EXPECT_EQ(textAt(w, {0, 0, 0}), "报告");
        EXPECT_EQ(textAt(w, {0, 1}), "任务失败了");
        EXPECT_EQ(textAt(w, {0, 2}), "你的火箭因极端力量而爆炸");
        EXPECT_EQ(textAt(w, {0, 3, 0}), "再次启动");
        EXPECT_EQ(textAt(w, {0, 4, 0}), "返回建造");

        Scene* before = SceneManager::activeScene();
        ui::Button* b = buttonAt(w, c.button);
        ASSERT_NE(b, nullptr);
        // Cleared so that the check at the end depends on this press alone: launching again has to
        // turn it on, going back has to leave it off.
        CallScene::LoadVABRocket = false;
        // Pressed inside a frame, as a real click would be. The scene swap waits for the end of
        // that frame, so the button is not destroyed while its own handler is running.
        duringNextFrame([b] { b->press(); });
        EXPECT_NE(SceneManager::activeScene(), before);
        EXPECT_EQ(activeName(), c.leadsTo);
        // Launching again asks the flight scene for the vehicle; going back does not.
        EXPECT_EQ(CallScene::LoadVABRocket, std::string(c.leadsTo) == "Launch");
    }
}

// In the building, functions 1 and 4 load the building anew, 2 removes the parts, and 3 looks for
// the list of designs, which this scene lacks, so its name turns up in the log. 0, 5 and -3 just
// close the window.
TEST_F(CallSceneTest, TheMainButtonActsByFunctionAndClosesTheWindow) {
    struct Case {
        int function;
        const char* sceneAfter;
        bool partsRemain;
        const char* logged;
    } cases[] = {
        {0, "RocketAssembly", true, nullptr},
        {1, "RocketAssembly*", true, nullptr},
        {2, "RocketAssembly", false, nullptr},
        {3, "RocketAssembly", true, "LoadCraftsButtons"},
        {4, "RocketAssembly*", true, nullptr},
        {5, "RocketAssembly", true, nullptr},
        {-3, "RocketAssembly", true, nullptr},
    };
    partsInAssembly = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        enter("RocketAssembly");
        // A reloaded building has the same name as the old one, so the two can be told apart only
        // by comparing the scene pointers.
        Scene* before = scene;
        SceneObject* w = CallScene::GenerateWindow("", "White", "t", "d", c.function);
        ASSERT_NE(w, nullptr);
        // Both are Refs because the press may destroy them, the window by closing and the sound
        // with its scene. A plain pointer could not be tested afterwards.
        Ref<SceneObject> window = w;
        Ref<AudioSource> click = center()->getComponent<AudioSource>();
        // The sound must be silent beforehand, or the later isPlaying() check would prove nothing
        // about the press.
        ASSERT_FALSE(click->isPlaying());
        LogCapture log;
        duringNextFrame([w] { w->getComponent<TemplateWindow>()->ButtonClick(); });
        if (c.logged) {
            EXPECT_EQ(log.count(c.logged), 1);
        }
        // A star marks a fresh copy of the building (the window sent the player there anew).
        bool reloaded = std::string(c.sceneAfter).back() == '*';
        EXPECT_EQ(SceneManager::activeScene() != before, reloaded);
        EXPECT_EQ(activeName(), "RocketAssembly");
        // These checks are valid only when the scene was kept. After a reload `scene` and the
        // objects in it are gone, and the click sound went with them.
        if (!reloaded) {
            EXPECT_FALSE(window) << "the window is closed";
            EXPECT_TRUE(click->isPlaying());
            EXPECT_EQ(scene->findAllWithTag("RocketPart").size(), c.partsRemain ? 2u : 0u);
        }
    }
}

// The same press is tried on windows of functions 0 to 4. For 4 it launches, and for the rest the
// scene object stays the very same, so there was not even a reload of the building.
TEST_F(CallSceneTest, TheSecondButtonOnlyActsOnTheMissionFailedWindow) {
    for (int function : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(function);
        enter("RocketAssembly");
        Scene* before = scene;
        SceneObject* w = CallScene::GenerateWindow("", "White", "t", "d", function);
        duringNextFrame([w] { w->getComponent<TemplateWindow>()->ButtonClick2(); });
        EXPECT_EQ(activeName(), function == 4 ? "Launch" : "RocketAssembly");
        EXPECT_EQ(SceneManager::activeScene() != before, function == 4);
    }
}

// Each setup lacks one thing GenerateWindow needs: the controller object, its component, the
// template, or the parent to place the window under. In each case the result is null, with a
// single warning and no new object.
TEST_F(CallSceneTest, WithoutAControllerTemplateOrCenterNothingOpensAndAWarningIsLogged) {
    struct Case {
        const char* name;
        void (*prepare)(Scene&);
    } cases[] = {
        {"an empty scene", [](Scene&) {}},
        {"a controller object without the controller", [](Scene& s) { s.createObject("SceneController"); }},
        {"a controller without a template",
         [](Scene& s) {
             s.createObject("SceneController")->addComponent<CallScene>();
             s.createObject("Center");
         }},
        {"no Center",
         [](Scene& s) {
             SceneObject* t = s.createObject("Template");
             t->setActive(false);
             // The template is set here, so the missing Center is the one reason left for the
             // refusal.
             s.createObject("SceneController")->addComponent<CallScene>()->WindowTemplate = t;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneManager::registerScene("Bare", c.prepare);
        ASSERT_TRUE(SceneManager::loadScene("Bare"));
        scene = SceneManager::activeScene();
        frames(1);
        // Counted before the call to show that a refused window leaves no half-built copy behind
        // in the scene.
        size_t objects = scene->objects().size();
        LogCapture log(LogLevel::Warning);
        EXPECT_EQ(CallScene::GenerateWindow("", "Red", "t", "d", 0), nullptr);
        EXPECT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(scene->objects().size(), objects);
    }
}

// The texts are looked up in a table written for this test. Its two lists run in parallel: the
// entry at index 0, "Confirmation", is replaced by the one at index 0 of the other list, and so
// on, so both must keep the same order and length.
TEST_F(CallSceneTest, WindowTextsAreShownInThePlayersLanguage) {
    zelvar::test::TestFolder data;
    DataFolder::set(data.path());
    ZelvarG::Translation table;
    table.language = "spanish";
    table.original_text = {"Confirmation", "Delete build?", "This will delete the build you selected", "Confirm",
                           "再次启动", "返回建造"};
    table.translated_text = {"Confirmación", "¿Borrar el diseño?", "Esto borrará el diseño elegido", "Confirmar",
                             "Lanzar otra vez", "Volver a construir"};
    std::filesystem::create_directories(data / "Translations");
    // The file is named after the language key set in SettingsManager; that shared name is how the
    // table is found. Both are in place before the scene is entered.
    std::ofstream(data / "Translations" / "spanish.txt") << JsonRecord::write(table);
    ZelvarG::SettingsManager::language = "spanish";

    enter("Launch");
    controller()->GenerateDeleteSelectedCraftWindow();
    SceneObject* w = center()->child(0);
    EXPECT_EQ(textAt(w, {0, 0, 0}), "Confirmación");
    EXPECT_EQ(textAt(w, {0, 1}), "¿Borrar el diseño?");
    EXPECT_EQ(textAt(w, {0, 2}), "Esto borrará el diseño elegido");
    EXPECT_EQ(textAt(w, {0, 3, 0}), "Confirmar");
    EXPECT_TRUE(sameColor(headerColor(w), {0.91f, 0.066f, 0.137f, 1})) << "the colour follows the name, not its translation";

    // Opens the window directly and returns it, without the two-second wait of
    // GenerateMissionFailedWindow(), so no frames have to run first.
    SceneObject* failed = controller()->OpenMissionFailedWindow();
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(textAt(failed, {0, 3, 0}), "Lanzar otra vez");
    EXPECT_EQ(textAt(failed, {0, 4, 0}), "Volver a construir");
    EXPECT_EQ(textAt(failed, {0, 1}), "任务失败了") << "a text the table does not list stays as it is";
    DataFolder::reset();
}

// Runs the whole path from the list's question to the deletion: AskToDeleteCraft() opens the
// window, its main button confirms, and the entry selected in the list is destroyed.
TEST_F(CallSceneTest, ConfirmingTheSelectedDesignsDeletionRemovesItFromTheList) {
    enter("RocketAssembly");
    SceneObject* list = scene->createObject("LoadCraftsButtons");
    auto* scroll = list->addComponent<ZelvarG::LoadButtonScroll>();
    Ref<SceneObject> entry = scene->createObject("Alpha.build", list);
    // The question concerns whatever is selected at the time, so the selection comes before
    // AskToDeleteCraft().
    scroll->SelectedCraft = entry.get();

    scroll->AskToDeleteCraft();
    ASSERT_EQ(center()->childCount(), 1u);
    SceneObject* w = center()->child(0);
    EXPECT_EQ(textAt(w, {0, 1}), "Delete build?");
    ui::Button* confirm = buttonAt(w, 3);
    ASSERT_NE(confirm, nullptr);
    duringNextFrame([confirm] { confirm->press(); });
    EXPECT_FALSE(entry) << "the entry went with the design";
    // The selection is empty once its entry is destroyed, so nothing is left pointing at a design
    // that no longer exists.
    EXPECT_FALSE(scroll->SelectedCraft);
    EXPECT_EQ(center()->childCount(), 0u);
}

// The functions chosen here are ones whose main button would do something visible: reload the
// building, remove the parts or change scene. Closing from the header must do none of it, so the
// scene and its one part are still there.
TEST_F(CallSceneTest, TheHeadersCloseButtonLeavesWithoutActing) {
    partsInAssembly = 1;
    for (int function : {1, 2, 4}) {
        SCOPED_TRACE(function);
        enter("RocketAssembly");
        Scene* before = scene;
        // Held as a Ref so that its turning empty shows the window was destroyed, not just hidden.
        Ref<SceneObject> w = CallScene::GenerateWindow("Confirmation", "Red", "t", "d", function);
        ASSERT_TRUE(w);
        ui::Button* close = w->find("Window/Header/Close")->getComponent<ui::Button>();
        duringNextFrame([close] { close->press(); });
        EXPECT_FALSE(w);
        EXPECT_EQ(SceneManager::activeScene(), before);
        EXPECT_EQ(scene->findAllWithTag("RocketPart").size(), 1u);
    }
}
