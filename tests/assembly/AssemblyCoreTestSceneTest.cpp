#include "assembly/IndicatorLabel.h"
#include "assembly/RAUCore.h"
#include "assembly/SelectTool.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "scenes/Scenes.h"
#include "shell/ShellFixture.h"

using namespace zelvar;
using ZelvarG::RAUCore;

namespace {

class AssemblyCoreTestSceneTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        Screen::resetStatics();
        RAUCore::resetStatics();
        ZelvarG::registerScenes();
        ASSERT_TRUE(SceneManager::loadScene("AssemblyCoreTest"));
        scene = SceneManager::activeScene();
    }
    void TearDown() override {
        RAUCore::resetStatics();
        ShellTest::TearDown();
    }
    void press(InputEvent::Type t, Vec3 world) {
        InputEvent e;
        e.type = t;
        Vec3 s = Camera::main()->worldToScreenPoint(world);
        e.position = {s.x, s.y};
        Input::queueEvent(e);
        frames(1);
    }
};

TEST_F(AssemblyCoreTestSceneTest, SceneCarriesTheLayoutTheCoreReliesOnAndRuns) {
    frames(2);
    for (const char* name : {"Construction", "RAUCore", "Main Camera", "CameraRig", "Interface"})
        EXPECT_TRUE(scene->find(name)) << name;
    SceneObject* core = scene->find("RAUCore");
    ASSERT_TRUE(core->child(0));
    EXPECT_EQ(Camera::main()->object()->parent()->name, "CameraRig");
    EXPECT_TRUE(ZelvarG::CallScene::VABMode);
    EXPECT_EQ(RAUCore::Tool, ZelvarG::ToolTypes::Build);
    EXPECT_EQ(scene->find("Interface/MassIndicator")->getComponent<ZelvarG::IndicatorLabel>()->text, "Mass: 3 kg");

    // The move tool through the tool bar: a press on the capsule selects it and shows the arrows.
    scene->find("Interface")->getComponent<ZelvarG::SelectTool>()->SetTarget(2);
    SceneObject* capsule = scene->find("Construction/Capsule");
    press(InputEvent::Type::MouseDown, capsule->position() + Vec3{0, 0, -0.6f});
    EXPECT_EQ(RAUCore::SelectedObject.get(), capsule);
    EXPECT_TRUE(scene->find("XYZMoveArrows"));
    press(InputEvent::Type::MouseUp, capsule->position() + Vec3{0, 0, -0.6f});
}

} // namespace
