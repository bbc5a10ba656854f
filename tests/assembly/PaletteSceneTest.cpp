// The palette in the AssemblyCoreTest scene, played from an input script as a person would.
#include "assembly/ChangePartSelection.h"
#include "assembly/RAUCore.h"
#include "assembly/VABMode.h"
#include "engine/core/SceneManager.h"
#include "engine/input/ScriptedInputBackend.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "scenes/Scenes.h"
#include "shell/ShellFixture.h"

#include <sstream>

using namespace zelvar;
using ZelvarG::RAUCore;

namespace {

// Plays pointer scripts against a loaded scene and checks what the assembly code makes of them.
// The fixture clears the shared statics before it loads the scene, and its helpers turn a world
// point into a screen point and then into script text. The test first drags a part by mouse from
// its palette button to the capsule, then installs a second script that picks the same part up by
// touch. That script has no end of touch: the test reads the trash can's place on the screen and
// queues the release itself.
class PaletteSceneTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        Screen::resetStatics();
        ui::UiSystem::resetStatics();
        RAUCore::resetStatics();
        ZelvarG::ChangePartSelection::resetStatics();
        ZelvarG::registerScenes();
        ASSERT_TRUE(SceneManager::loadScene("AssemblyCoreTest"));
        scene = SceneManager::activeScene();
        frames(2);
    }
    void TearDown() override {
        RAUCore::resetStatics();
        ShellTest::TearDown();
        ui::UiSystem::resetStatics();
    }
    static Vec2 screenOf(Vec3 world) {
        const Vec3 s = Camera::main()->worldToScreenPoint(world);
        return {s.x, s.y};
    }
    static std::string at(Vec2 p) {
        // Gives two members without braces, so the caller can splice them into an event of its
        // own: (10, 20) becomes "x": 10, "y": 20.
        std::ostringstream o;
        o << "\"x\": " << p.x << ", \"y\": " << p.y;
        return o.str();
    }
};

TEST_F(PaletteSceneTest, APartDraggedFromThePaletteLandsOnTheTankAndALongPressDropsItInTheTrash) {
    SceneObject* pod = scene->find("Construction/Command Pod");
    SceneObject* button = scene->find("Canvas/Palette/ItemsGrid/Grid0/Structural Cylinder");
    ASSERT_TRUE(pod && button);
    auto* pv = pod->getComponent<ZelvarG::VABMode>();
    const float podTop = pod->position().y + pv->Height;
    const Vec2 from = button->getComponent<ui::RectTransform>()->screenRect().center();
    // The part shows 150 px above the finger: aim that point at the capsule's top.
    const Vec2 drop = screenOf({0.0f, podTop, 0.0f}) - Vec2{0, 150};
    const Vec2 mid = (from + drop) * 0.5f;
    std::ostringstream script;
    script << "[{\"frame\": 0, \"type\": \"mouseMove\", " << at(from) << "},"
           << " {\"frame\": 0, \"type\": \"mouseDown\", " << at(from) << "},"
           << " {\"frame\": 2, \"type\": \"mouseMove\", " << at(mid) << "},"
           << " {\"frame\": 4, \"type\": \"mouseMove\", " << at(drop) << "},"
           << " {\"frame\": 20, \"type\": \"mouseUp\", " << at(drop) << "}]";
    std::string error;
    auto backend = ScriptedInputBackend::parse(script.str(), "palette drag", error);
    ASSERT_TRUE(backend) << error;
    Input::setBackend(std::move(backend));
    // The release falls in frame 20, so 22 frames play the whole script and leave time for the
    // drop to be handled.
    frames(22);

    SceneObject* ring = scene->find("Construction/Structural Cylinder");
    ASSERT_TRUE(ring);
    auto* rv = ring->getComponent<ZelvarG::VABMode>();
    EXPECT_EQ(rv->id, 3);
    EXPECT_EQ(rv->id_connected, (std::vector<int>{pv->id}));
    // The link is kept on both sides: each of the two parts lists the id of the other.
    EXPECT_NE(std::find(pv->id_connected.begin(), pv->id_connected.end(), rv->id), pv->id_connected.end());
    // Height runs from a part's origin to its end, so the Heights add up: with podTop 3 and a ring
    // Height of 0.5 the ring's origin is at 3.5.
    EXPECT_NEAR(ring->position().y, podTop + rv->Height, 1e-3f);
    EXPECT_FALSE(RAUCore::SelectedObject);

    // Picked up again and let go over the trash can, which shows while the ring is in hand.
    const Vec2 grab = screenOf(ring->position() + Vec3{0, 0, -0.6f});
    SceneObject* can = scene->find("Canvas/TrashCanRoot")->child(0);
    std::ostringstream second;
    second << "[{\"frame\": 0, \"type\": \"touchDown\", \"finger\": 0, " << at(grab) << "},"
           << " {\"frame\": 30, \"type\": \"touchMove\", \"finger\": 0, \"x\": 1180, \"y\": 100}]";
    backend = ScriptedInputBackend::parse(second.str(), "to the trash", error);
    ASSERT_TRUE(backend) << error;
    Input::setBackend(std::move(backend));
    // Twenty frames with a still finger, short of the move in frame 30, make the long press that
    // picks the ring up.
    frames(20);
    ASSERT_EQ(RAUCore::SelectedObject.get(), ring);
    frames(20);
    ASSERT_TRUE(can->activeSelf());
    const Vec2 over = can->getComponent<ui::RectTransform>()->screenRect().center();
    InputEvent up;
    up.type = InputEvent::Type::TouchUp;
    up.fingerId = 0;
    up.position = over;
    Input::queueEvent(up);
    frames(2);
    EXPECT_FALSE(scene->find("Construction/Structural Cylinder"));
    // The ring's id must leave the capsule's list too, not just the ring the scene.
    EXPECT_TRUE(pv->id_connected == std::vector<int>{1}) << "only the tank is left on the capsule";
    EXPECT_FALSE(can->activeSelf());
}

} // namespace
