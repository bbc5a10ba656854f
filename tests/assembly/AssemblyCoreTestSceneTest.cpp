/*
 * Loads the registered AssemblyCoreTest scene and drives it as a user would, then compares the
 * core's state with what the interface shows. A world point or an element's path is turned into a
 * screen position, queued as an input event and handled when the next frame runs, so each check
 * follows at least one frame. RAUCore, SimmetryMode, Screen and UiSystem keep static state that
 * outlives a test, which is why the fixture resets them around the scene's life.
 */
#include "assembly/RAUCore.h"
#include "assembly/SimmetryMode.h"
#include "assembly/VABMode.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "scenes/Scenes.h"
#include "shell/ShellFixture.h"

using namespace zelvar;
using ZelvarG::RAUCore;
using ZelvarG::SimmetryMode;
using ZelvarG::ToolTypes;

namespace {

class AssemblyCoreTestSceneTest : public ShellTest {
protected:
    // Statics are cleared before the scene loads, because a later reset would also drop what
    // loading had set. If the load fails, the fatal assertion leaves `core` null and googletest
    // skips the test body.
    void SetUp() override {
        ShellTest::SetUp();
        Screen::resetStatics();
        ui::UiSystem::resetStatics();
        RAUCore::resetStatics();
        SimmetryMode::resetStatics();
        ZelvarG::registerScenes();
        ASSERT_TRUE(SceneManager::loadScene("AssemblyCoreTest"));
        scene = SceneManager::activeScene();
        frames(2);
        core = scene->find("RAUCore")->getComponent<RAUCore>();
    }
    void TearDown() override {
        RAUCore::resetStatics();
        SimmetryMode::resetStatics();
        ShellTest::TearDown();
        ui::UiSystem::resetStatics();
    }
    // Only queues the event. Nothing reacts until a frame runs, so several events can be sent to
    // arrive in the same frame.
    void send(InputEvent::Type t, Vec2 at) {
        InputEvent e;
        e.type = t;
        e.position = at;
        Input::queueEvent(e);
    }
    // Gives the event a frame of its own. The point's depth is dropped after projection, so any
    // point along the same line of sight gives the same press.
    void press(InputEvent::Type t, Vec3 world) {
        Vec3 s = Camera::main()->worldToScreenPoint(world);
        send(t, {s.x, s.y});
        frames(1);
    }
    /// A mouse click on the centre of an interface element, through the event system.
    void click(const std::string& path) {
        frames(1); // the canvas lays out what the last frame changed
        SceneObject* o = scene->find(path);
        // A fatal assertion in a helper returns from the helper alone; the calling test carries on
        // after the failed click.
        ASSERT_TRUE(o) << path;
        const Vec2 at = o->getComponent<ui::RectTransform>()->screenRect().center();
        // Move and press share one frame and the release gets the next, so the interface sees the
        // button go down and up in separate frames.
        send(InputEvent::Type::MouseMove, at);
        send(InputEvent::Type::MouseDown, at);
        frames(1);
        send(InputEvent::Type::MouseUp, at);
        frames(1);
    }
    // Advances the scene by one frame per call, and the path must exist because the result of find
    // is used unchecked.
    Vec2 centreOf(const std::string& path) {
        frames(1);
        return scene->find(path)->getComponent<ui::RectTransform>()->screenRect().center();
    }
    RAUCore* core = nullptr;
};

TEST_F(AssemblyCoreTestSceneTest, SceneCarriesTheLayoutTheCoreReliesOnAndRuns) {
    for (const char* name : {"Construction", "RAUCore", "Main Camera", "CameraRig", "Canvas", "EventSystem"})
        EXPECT_TRUE(scene->find(name)) << name;
    ASSERT_TRUE(scene->find("RAUCore")->child(0));
    EXPECT_EQ(Camera::main()->object()->parent()->name, "CameraRig");
    EXPECT_TRUE(ZelvarG::CallScene::VABMode);
    EXPECT_EQ(RAUCore::Tool, ToolTypes::Build);
    ASSERT_TRUE(core->Parts);
    SceneObject* tank = scene->find("Construction/C Fuel Tank");
    SceneObject* pod = scene->find("Construction/Command Pod");
    ASSERT_TRUE(tank && pod);
    const float m = tank->getComponent<ZelvarG::VABMode>()->actualMass + pod->getComponent<ZelvarG::VABMode>()->actualMass;
    ASSERT_GT(m, 100.0f);
    // The tenth is rounded first and then cut off by integer division: 123.46 gives 1235 and shows
    // 123, while 123.96 gives 1240 and shows 124.
    EXPECT_EQ(core->massIndicator->text, "Mass: " + std::to_string(int(std::nearbyint(10 * m)) / 10) + " kg");
    // Searching from position 0 makes this a prefix test; the figure after it is left open.
    EXPECT_EQ(core->volumeIndicator->text.rfind("Volume: ", 0), 0u);
    for (const char* path : {"Canvas/ToolBar/Tools/ToolMove/Text", "Canvas/Simmetry/Text"})
        EXPECT_EQ(scene->find(path)->tag, "TranslatableText") << path;
    EXPECT_NE(scene->find("Canvas/Indicators/MassIndicator")->tag, "TranslatableText") << "rewritten every frame";

    // The centre-of-mass marker sits on the screen point of the mass-weighted centre.
    auto* marker = core->CenterOfMass->getComponent<ui::Image>();
    EXPECT_TRUE(marker->enabled());
    // With 300 kg at height 1 and 100 kg at height 3 this gives (300 + 300) / 400 = 1.5, nearer
    // the heavier part.
    const Vec3 com = (tank->position() * tank->getComponent<ZelvarG::VABMode>()->actualMass +
                      pod->position() * pod->getComponent<ZelvarG::VABMode>()->actualMass) / m;
    const Vec3 s = Camera::main()->worldToScreenPoint(com);
    const Vec2 shown = centreOf("Canvas/CenterOfMass");
    EXPECT_NEAR(shown.x, s.x, 1.0f);
    EXPECT_NEAR(shown.y, s.y, 1.0f);

    // Nothing weighs anything: the marker's image hides and the labels read zero.
    for (SceneObject* p : {tank, pod}) p->getComponent<ZelvarG::VABMode>()->actualMass = 0;
    frames(1);
    EXPECT_FALSE(marker->enabled());
    EXPECT_TRUE(marker->object()->activeSelf()) << "only its image hides";
    EXPECT_EQ(core->massIndicator->text, "Mass: 0 kg");
}

TEST_F(AssemblyCoreTestSceneTest, ClickingAToolButtonSwitchesTheToolAndMovesTheSelector) {
    struct Case {
        const char* button;
        ToolTypes tool;
        int index;
    };
    // Index is the button's child position under Tools, not the order of clicks. Build is the
    // starting tool and so comes last, which makes each click a real change.
    for (const Case& c : {Case{"ToolMove", ToolTypes::Move, 2}, Case{"ToolPipes", ToolTypes::Piping, 0},
                          Case{"ToolBuild", ToolTypes::Build, 1}}) {
        SCOPED_TRACE(c.button);
        const std::string path = std::string("Canvas/ToolBar/Tools/") + c.button;
        click(path);
        EXPECT_EQ(RAUCore::Tool, c.tool);
        EXPECT_EQ(scene->find("Canvas/PipingSystem") != nullptr, c.tool == ToolTypes::Piping);
        SceneObject* tools = scene->find("Canvas/ToolBar/Tools");
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(tools->child(size_t(i))->getComponent<ui::Button>()->interactable, i != c.index);
        const Vec2 marker = centreOf("Canvas/ToolBar/Selector"), button = centreOf(path);
        EXPECT_NEAR(marker.x, button.x, 0.5f);
        EXPECT_NEAR(marker.y, button.y, 0.5f);
    }
    // A click on the chosen tool's button does nothing more: it is not clickable.
    click("Canvas/ToolBar/Tools/ToolMove");
    core->Select(scene->find("Construction/Command Pod"));
    click("Canvas/ToolBar/Tools/ToolMove");
    EXPECT_TRUE(RAUCore::SelectedObject) << "no tool switch, so no deselection";
}

TEST_F(AssemblyCoreTestSceneTest, ClickingTheGridButtonCyclesTheSubdivisionAndRedrawsItsIcon) {
    auto* icon = scene->find("Canvas/Simmetry/IconWell/Icon")->getComponent<ui::Image>();
    ASSERT_TRUE(icon->texture);
    EXPECT_EQ(icon->texture->width(), 1);
    // Starts from 1, wraps from 5 back to 1, and takes one more step to show that the cycle goes
    // on after the wrap. The icon is as many pixels wide as the subdivision.
    for (int n : {2, 3, 4, 5, 1, 2}) {
        click("Canvas/Simmetry");
        EXPECT_EQ(RAUCore::subdivisionQuantity, n);
        ASSERT_TRUE(icon->texture);
        EXPECT_EQ(icon->texture->width(), n);
        EXPECT_EQ(icon->texture, scene->find("Canvas/Simmetry")->getComponent<SimmetryMode>()->icon);
    }
    EXPECT_FALSE(RAUCore::SelectedObject) << "a click on the interface selects no part";
}

TEST_F(AssemblyCoreTestSceneTest, OrientationButtonsAndTheSelectionToggleDriveTheCore) {
    SceneObject* rotate = scene->find("Canvas/RotatePart");
    EXPECT_FALSE(rotate) << "hidden while nothing is held";
    // This is the state a tap leaves: the pod is selected in place, not carried by the pointer on
    // its way to the buttons.
    core->selectedFixed = true;
    core->Select(scene->find("Construction/Command Pod"));
    frames(1);
    ASSERT_TRUE(scene->find("Canvas/RotatePart"));
    click("Canvas/RotatePart/PartAxis");
    EXPECT_EQ(core->targetPartRotation, (Vec3{0, 0, -1}));
    click("Canvas/RotatePart/PartDirection");
    EXPECT_EQ(core->targetPartRotation, (Vec3{0, 0, 1}));

    click("Canvas/SelectType/SingleToggle");
    EXPECT_EQ(RAUCore::SelectType, ZelvarG::SelectTypes::Group);
    click("Canvas/SelectType/SingleToggle");
    EXPECT_EQ(RAUCore::SelectType, ZelvarG::SelectTypes::Single);
}

TEST_F(AssemblyCoreTestSceneTest, MoveToolPicksAPartUnderThePointer) {
    click("Canvas/ToolBar/Tools/ToolMove");
    SceneObject* pod = scene->find("Construction/Command Pod");
    // Half a unit from the pod's centre towards the camera side. Only its projection is used, so
    // it need not lie exactly on the surface.
    const Vec3 onPod = pod->position() + Vec3{0, 0, -0.5f};
    press(InputEvent::Type::MouseMove, onPod);
    press(InputEvent::Type::MouseDown, onPod);
    // Checked while the button is still down, since the move tool picks on the press and not on
    // the release.
    EXPECT_EQ(RAUCore::SelectedObject.get(), pod);
    EXPECT_TRUE(scene->find("XYZMoveArrows"));
    press(InputEvent::Type::MouseUp, onPod);
}

} // namespace
