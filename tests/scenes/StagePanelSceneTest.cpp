// The stage list in the assembly building as the game builds it: opened by its button through
// the real input queue, clear of the other controls, and following the design as it changes.
#include "assembly/PartCatalogue.h"
#include "assembly/RAUCore.h"
#include "assembly/VABMode.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Screen.h"
#include "engine/platform/TestFolder.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "partbehaviours/pipeManager.h"
#include "scenes/Scenes.h"
#include "scenes/StagePanel.h"
#include "shell/ShellFixture.h"
#include "shell/TemplateWindow.h"

using namespace zelvar;
using ZelvarG::StagePanel;
using T = InputEvent::Type;

namespace {

// Opens the real assembly building with its example rocket and checks the stage list against it.
// SetUp loads the scene and closes the greeting window; the tests then click the stages button,
// change the parts under Construction and read the results and rows of the StagePanel. Changes to
// the design need a few frames before the panel is read again. The statics are reset around each
// test because they outlast the scene.
class StagePanelSceneTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        DataFolder::set(data.path());
        Screen::resetStatics();
        ZelvarG::RAUCore::resetStatics();
        ui::EventSystem::resetStatics();
        ui::Canvas::resetStatics();
        ZelvarG::registerScenes();
        ASSERT_TRUE(ZelvarG::PartCatalogue::shared());
        ASSERT_TRUE(SceneManager::loadScene("RocketAssembly"));
        scene = SceneManager::activeScene();
        frames(60);
        // The greeting window of the first start closes through the fourth child of its first
        // child, so this path must follow the layout of the window.
        for (auto* w : scene->findObjectsOfType<ZelvarG::TemplateWindow>()) click(w->object()->child(0)->child(3));
        frames(2);
    }
    void TearDown() override {
        SceneManager::resetStatics();
        ZelvarG::RAUCore::resetStatics();
        ZelvarG::pipeManager::resetStatics();
        RenderSettings::resetStatics();
        DataFolder::reset();
        ShellTest::TearDown();
    }
    static InputEvent mouse(T t, Vec2 p) {
        InputEvent e;
        e.type = t;
        e.position = p;
        return e;
    }
    static Rect rectOf(SceneObject* o) { return o->getComponent<ui::RectTransform>()->screenRect(); }
    void click(SceneObject* o) {
        const Rect r = rectOf(o);
        const Vec2 p{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
        // One event per frame, in this order, so the pointer is over the control before the press.
        for (T t : {T::MouseMove, T::MouseDown, T::MouseUp}) {
            Input::queueEvent(mouse(t, p));
            frames(1);
        }
    }
    zelvar::test::TestFolder data;
};

// The comparisons are strict, so rects that only touch do not overlap: one from 0 to 10 and one
// starting at 10 count as clear of each other.
bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

} // namespace

TEST_F(StagePanelSceneTest, TheButtonOpensTheExampleRocketsStagesClearOfEveryOtherControl) {
    // The flag makes the search include hidden objects; the panel is still closed here.
    StagePanel* stages = scene->findObjectOfType<StagePanel>(true);
    ASSERT_TRUE(stages);
    SceneObject* panel = stages->object();
    EXPECT_FALSE(panel->activeSelf()) << "hidden until asked for";
    click(scene->find("StagesButton"));
    ASSERT_TRUE(panel->activeSelf());
    // The example rocket: lifter, separator, vacuum engine, parachute.
    ASSERT_EQ(stages->result().stages.size(), 4u);
    EXPECT_NEAR(stages->result().totalDeltaV, 5392, 30);
    // Rows stay in place and are switched on as needed: with four stages, row 3 is the last one
    // shown and row 4 is hidden.
    EXPECT_TRUE(stages->rows[3].root->activeSelf());
    EXPECT_FALSE(stages->rows[4].root->activeSelf());
    EXPECT_NE(stages->rows[0].icon->texture, nullptr) << "the lifter's picture";
    EXPECT_NE(stages->rows[0].figures->text.find("Δv 1999 m/s"), std::string::npos) << stages->rows[0].figures->text;
    // Finding the text at position 0 makes this a test of how the line begins, so any total from
    // 5300 to 5399 passes.
    EXPECT_EQ(stages->total->text.rfind("Total Δv: 53", 0), 0u) << stages->total->text;

    // Clear of every other control shown on the 1280 x 720 screen.
    const Rect mine = rectOf(panel);
    const Rect button = rectOf(scene->find("StagesButton"));
    EXPECT_GE(mine.y, 0.0f);
    SceneObject* canvas = scene->find("Canvas");
    for (SceneObject* o : canvas->children()) {
        // Only direct children of the canvas are compared, each by its own rect; hidden ones and
        // those without a rect take no room on the screen.
        if (o == panel || !o->activeInHierarchy() || !o->getComponent<ui::RectTransform>()) continue;
        const ui::Graphic* g = o->getComponent<ui::Graphic>();
        // An object with neither a graphic nor children draws nothing that could be covered.
        if (!g && o->childCount() == 0) continue;
        // Full-screen layers (fades, window backdrops) are not controls.
        const Rect r = rectOf(o);
        if (r.width >= 1280.0f && r.height >= 720.0f) continue;
        SCOPED_TRACE(o->name);
        // The button would overlap itself.
        if (o->name == "StagesButton") continue;
        EXPECT_FALSE(overlap(mine, r));
        EXPECT_FALSE(overlap(button, r));
    }

    click(scene->find("StagesButton"));
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(StagePanelSceneTest, FollowsTheDesignAsItChanges) {
    click(scene->find("StagesButton"));
    // No flag is needed this time, since the click has opened the panel.
    auto* stages = scene->findObjectOfType<StagePanel>();
    ASSERT_TRUE(stages);
    ASSERT_EQ(stages->result().stages.size(), 4u);
    // Kept as a number, because the result changes once parts are removed.
    const float lower = stages->result().stages[0].deltaV;
    // Without the upper stage's tank the vacuum engine has nothing to burn, and the lifter
    // carries less.
    SceneObject* construction = scene->find("Construction");
    for (SceneObject* p : construction->children())
        if (p->name == "N Fuel Tank") scene->destroy(p);
    frames(2);
    // The vacuum engine still counts as a stage without its tank, so there are four stages as
    // before and index 2 is still that engine.
    ASSERT_EQ(stages->result().stages.size(), 4u);
    EXPECT_EQ(stages->result().stages[2].deltaV, 0.0f);
    // The same fuel now pushes less weight. From the 1999 m/s of the full rocket, the lifter must
    // rise above about 2499 m/s.
    EXPECT_GT(stages->result().stages[0].deltaV, lower + 500.0f);
    for (SceneObject* p : construction->children()) scene->destroy(p);
    frames(2);
    // With no parts left there are no stages, and even the first row must hide instead of keeping
    // its old figures.
    EXPECT_TRUE(stages->result().stages.empty());
    EXPECT_FALSE(stages->rows[0].root->activeSelf());
}
