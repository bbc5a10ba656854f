// The piping tool through its real handles: a pump's outlets dragged with the mouse to the inlets
// of two engines.
#include "assembly/PartSettingsFixture.h"
#include "assembly/ColorSelect.h"
#include "assembly/Pipe.h"
#include "assembly/SelectTool.h"
#include "assembly/pipingCircle.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Text.h"
#include "scenes/Scenes.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/ui/Image.h"

#include <cmath>

using namespace zelvar;
using ZelvarG::pipeManager;
using ZelvarG::pipingCircle;
using ZelvarG::RAUCore;

namespace {

constexpr int kPump = 5, kLifter = 7, kCompact = 8;

class PipingTest : public PartSettingsTest {
protected:
    void SetUp() override {
        PartSettingsTest::SetUp();
        if (HasFatalFailure()) return;
        pump = part("Fuel Pump", {-1.5f, 1, 0}, kPump);
        lifter = part("Lifter Engine", {1.5f, 0.6f, 0}, kLifter);
        compact = part("Compact Engine", {0, 0.25f, -1}, kCompact);
        sound = scene->createObject("ConnectSound")->addComponent<AudioSource>();
        sound->clip = tone(0.5);
        core->ConnectSound = sound;
        core->setEnabled(true);
        frame();
        core->UseTool(0);
        frames(2);
    }

    static pipeManager* pm(SceneObject* o) { return o->getComponent<pipeManager>(); }
    Vec3 outlet(int i) const { return pump->transformPoint(pm(pump)->originPipe[size_t(i)]); }
    static Vec3 inlet(SceneObject* engine) { return engine->transformPoint(pm(engine)->endPipe[0]); }
    std::vector<pipingCircle*> handles(int holder) const {
        std::vector<pipingCircle*> out;
        for (SceneObject* h : overlay->child(size_t(holder))->children())
            if (!h->destroyPending()) out.push_back(h->getComponent<pipingCircle>());
        return out;
    }
    pipingCircle* inletHandleOf(SceneObject* engine) const {
        for (pipingCircle* h : handles(1))
            if (h->targetPipe.get() == pm(engine)) return h;
        return nullptr;
    }
    static bool shown(const pipingCircle* h) { return h->getComponent<ui::Image>()->enabled(); }
    ZelvarG::Pipe* tube(int i) const { return pm(pump)->pipeConstructor[size_t(i)].get(); }

    /// Presses on outlet i, drags over two frames to `to` and, unless told not to, lets go.
    void drag(int i, Vec2 to, bool letGo = true) {
        const Vec2 from = screenOf(outlet(i));
        frame({mouse(T::MouseMove, from), mouse(T::MouseDown, from)});
        frame({mouse(T::MouseMove, (from + to) * 0.5f)});
        frame({mouse(T::MouseMove, to)});
        if (letGo) frame({mouse(T::MouseUp, to)});
    }
    /// Outlet i, inlet k of `b` as the pipe record has them, on both parts.
    void expectLink(int i, SceneObject* b, int k) {
        EXPECT_EQ(pm(pump)->originPipeEnd_id[size_t(i)], vab(b)->id);
        EXPECT_EQ(pm(pump)->originPipeEnd_pipemanager_id[size_t(i)], k);
        EXPECT_EQ(pm(b)->endPipeOrigin_id[size_t(k)], kPump);
        EXPECT_EQ(pm(b)->endPipeOrigin_pipemanager_id[size_t(k)], i);
    }
    void expectFree(int i) {
        EXPECT_EQ(pm(pump)->originPipeEnd_id[size_t(i)], 0) << "outlet " << i;
        EXPECT_EQ(pm(pump)->originPipeEnd_pipemanager_id[size_t(i)], 0) << "outlet " << i;
    }
    void expectInletFree(SceneObject* engine) {
        EXPECT_EQ(pm(engine)->endPipeOrigin_id[0], 0) << engine->name;
        EXPECT_EQ(pm(engine)->endPipeOrigin_pipemanager_id[0], 0) << engine->name;
    }
    /// The tube of outlet i ends at this world point.
    void expectTubeEndsAt(int i, Vec3 world) {
        ASSERT_TRUE(tube(i));
        expectVec(pump->transformPoint(tube(i)->PointB), world, 1e-3f);
        ASSERT_TRUE(tube(i)->pipeMeshFilter->mesh);
        EXPECT_EQ(tube(i)->pipeMeshFilter->mesh->vertices().size(), 12u);
    }

    SceneObject* pump = nullptr;
    SceneObject* lifter = nullptr;
    SceneObject* compact = nullptr;
    AudioSource* sound = nullptr;
};

TEST_F(PipingTest, EveryOutletAndInletGetsAHandleOverItsPoint) {
    ASSERT_EQ(handles(0).size(), 4u) << "the pump's four outlets";
    ASSERT_EQ(handles(1).size(), 2u) << "one inlet on each engine; tanks have none";
    EXPECT_TRUE(overlay->activeSelf());
    for (int holder = 0; holder < 2; ++holder) {
        for (pipingCircle* h : handles(holder)) {
            SCOPED_TRACE(std::to_string(holder) + "/" + std::to_string(h->pipeIndex));
            EXPECT_EQ(h->isOriginPipeCircle, holder == 0);
            const Rgba c = h->getComponent<ui::Image>()->color;
            const Rgba want = holder == 0 ? pipingCircle::kOutletTint : pipingCircle::kFirstInletTint;
            EXPECT_NEAR(c.r, want.r, 1e-6f);
            EXPECT_NEAR(c.g, want.g, 1e-6f);
            EXPECT_NEAR(c.b, want.b, 1e-6f);
            EXPECT_EQ(c.a, 1.0f);
            // No pipe in hand: outlets show, inlets wait.
            EXPECT_EQ(shown(h), holder == 0);
            if (holder == 1) continue;
            Vec3 w;
            ASSERT_TRUE(h->worldPoint(w));
            const Vec2 centre = centreOf(h->object());
            const Vec2 want2 = screenOf(w);
            EXPECT_NEAR(centre.x, want2.x, 1.0f);
            EXPECT_NEAR(centre.y, want2.y, 1.0f);
            // Each keeps the apparent size of a ball of radius 0.1.
            const float d = Vec3::distance(cameraObject->position(), w);
            EXPECT_NEAR(h->object()->localScale().x, 40.0f * std::asin(0.1f / d), 1e-5f);
        }
    }
    // Handles of points behind the camera are see-through.
    placeCamera({0, 1.5f, -6}, {0, 1.5f, -12});
    frame();
    for (pipingCircle* h : handles(0)) EXPECT_EQ(h->getComponent<ui::Image>()->color.a, 0.0f);

    // An inlet other than the first has its own tint.
    SceneObject* extra = scene->instantiate(*core->pipeRep, overlay->child(1));
    extra->setActive(true);
    auto* second = extra->getComponent<pipingCircle>();
    second->pipeIndex = 1;
    frame();
    EXPECT_EQ(second->getComponent<ui::Image>()->color.r, pipingCircle::kInletTint.r);
    EXPECT_EQ(second->getComponent<ui::Image>()->color.g, pipingCircle::kInletTint.g);
}

TEST_F(PipingTest, DraggingAnOutletToAnInletConnectsBothParts) {
    const Vec3 target = inlet(lifter);
    drag(1, screenOf(target) + Vec2{0, 120}, false);
    // In hand: the loose end follows the pointer at the outlet's depth, the camera stays put,
    // outlet handles hide and the inlets of the other parts show.
    EXPECT_TRUE(RAUCore::objectSelected);
    EXPECT_EQ(RAUCore::selectedPipe.get(), handles(0)[1]);
    EXPECT_NEAR(RAUCore::oSInitPos, Vec3::distance(cameraObject->position(), pump->position() + Vec3{-0.68f, 0, 0}), 1e-4f);
    const Vec3 loose = pump->transformPoint(tube(1)->PointB);
    const Vec3 s = camera->worldToScreenPoint(loose);
    const Vec2 pointer = screenOf(target) + Vec2{0, 120};
    EXPECT_NEAR(s.x, pointer.x, 0.5f);
    EXPECT_NEAR(s.y, pointer.y, 0.5f);
    EXPECT_NEAR(s.z, RAUCore::oSInitPos, 1e-3f);
    for (pipingCircle* h : handles(0)) EXPECT_FALSE(shown(h));
    for (pipingCircle* h : handles(1)) EXPECT_TRUE(shown(h));
    expectFree(1);

    frame({mouse(T::MouseMove, screenOf(target))});
    frame();
    EXPECT_EQ(RAUCore::endPipe.get(), inletHandleOf(lifter));
    expectTubeEndsAt(1, target);
    expectFree(1);
    EXPECT_FALSE(sound->isPlaying());

    frame({mouse(T::MouseUp, screenOf(target))});
    expectLink(1, lifter, 0);
    for (int i : {0, 2, 3}) expectFree(i);
    expectInletFree(compact);
    expectTubeEndsAt(1, target);
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_FALSE(RAUCore::selectedPipe);
    EXPECT_FALSE(RAUCore::endPipe);
    frame();
    EXPECT_FALSE(RAUCore::objectSelected);
    for (pipingCircle* h : handles(0)) EXPECT_TRUE(shown(h));
    for (pipingCircle* h : handles(1)) EXPECT_FALSE(shown(h));
    // The pump weighs what its tube weighs: length x radius x its mass coefficient.
    const float L = (tube(1)->PointB - tube(1)->PointA).magnitude();
    EXPECT_NEAR(vab(pump)->actualMass, L * 0.15f * vab(pump)->Mass, 1e-3f);
}

TEST_F(PipingTest, AFingerLiftedOverAnInletDropsThePipeThere) {
    auto touch = [](T type, Vec2 at) {
        InputEvent e;
        e.type = type;
        e.fingerId = 0;
        e.position = at;
        return e;
    };
    const Vec2 from = screenOf(outlet(0)), to = screenOf(inlet(compact));
    frame({touch(T::TouchDown, from)});
    frame({touch(T::TouchMove, (from + to) * 0.5f)});
    frame({touch(T::TouchMove, to)});
    frame();
    EXPECT_EQ(RAUCore::endPipe.get(), inletHandleOf(compact));
    // Lifting the finger takes it off the handle in the same frame as the release.
    frame({touch(T::TouchUp, to)});
    expectLink(0, compact, 0);
    frame();

    // A finger that slides off the inlet before lifting drops nothing.
    frame({touch(T::TouchDown, screenOf(outlet(3)))});
    frame({touch(T::TouchMove, screenOf(inlet(lifter)))});
    frame();
    EXPECT_EQ(RAUCore::endPipe.get(), inletHandleOf(lifter));
    frame({touch(T::TouchMove, {640, 650})});
    frame({touch(T::TouchUp, {640, 650})});
    expectFree(3);
    expectInletFree(lifter);
    expectLink(0, compact, 0);
}

TEST_F(PipingTest, PressingAConnectedOutletFreesItAndReleasingElsewhereRecordsNothing) {
    drag(1, screenOf(inlet(lifter)));
    expectLink(1, lifter, 0);

    // Moving off an inlet while still held forgets it.
    const Vec2 from = screenOf(outlet(1));
    frame({mouse(T::MouseMove, from), mouse(T::MouseDown, from)});
    expectFree(1);
    expectInletFree(lifter);
    frame({mouse(T::MouseMove, screenOf(inlet(compact)))});
    frame();
    EXPECT_EQ(RAUCore::endPipe.get(), inletHandleOf(compact));
    const Vec2 empty{640, 650};
    frame({mouse(T::MouseMove, empty)});
    EXPECT_FALSE(RAUCore::endPipe);
    frame({mouse(T::MouseUp, empty)});
    EXPECT_FALSE(RAUCore::selectedPipe);
    for (int i = 0; i < 4; ++i) expectFree(i);
    expectInletFree(lifter);
    expectInletFree(compact);
    frame();
    EXPECT_FALSE(RAUCore::objectSelected);

    // A pipe that never met an inlet records nothing either.
    drag(0, {1200, 100});
    for (int i = 0; i < 4; ++i) expectFree(i);
    expectInletFree(lifter);
}

TEST_F(PipingTest, AnInletTakesOnePipeAndAnOutletFeedsOneInlet) {
    drag(1, screenOf(inlet(lifter)));
    drag(2, screenOf(inlet(compact)));
    expectLink(1, lifter, 0);
    expectLink(2, compact, 0);

    // A second outlet onto the fed inlet takes it over; the first lets go and its tube goes.
    drag(3, screenOf(inlet(lifter)));
    expectLink(3, lifter, 0);
    expectFree(1);
    ASSERT_TRUE(tube(1));
    EXPECT_FALSE(tube(1)->pipeMeshFilter->mesh);
    expectLink(2, compact, 0);

    // An outlet moved to another inlet leaves the first one free.
    drag(2, screenOf(inlet(lifter)));
    expectLink(2, lifter, 0);
    expectInletFree(compact);
    expectFree(3);
}

TEST_F(PipingTest, TubesFollowAPartMovedEitherEnd) {
    drag(1, screenOf(inlet(lifter)));
    expectLink(1, lifter, 0);
    core->UseTool(1);
    for (SceneObject* moved : {lifter, pump}) {
        SCOPED_TRACE(moved->name);
        hold(moved);
        core->oSInitPos = 6.0f;
        aimAt(moved->position() + Vec3{0.6f, 0.4f, 0});
        core->MoveObject();
        core->Deselect();
        expectTubeEndsAt(1, inlet(lifter));
        expectVec(tube(1)->PointA, pm(pump)->originPipe[1]);
    }
}

TEST_F(PipingTest, HandlesLiveOnlyWhileTheToolIsChosen) {
    ASSERT_EQ(handles(0).size() + handles(1).size(), 6u);
    core->UseTool(1);
    EXPECT_FALSE(overlay->activeSelf());
    core->UseTool(0);
    frame();
    // Rebuilt from the scene, not added to the old ones.
    EXPECT_EQ(handles(0).size(), 4u);
    EXPECT_EQ(handles(1).size(), 2u);
    EXPECT_EQ(overlay->child(0)->children().size(), 4u);

    // Deleting the construction takes the handles and ends a drag in progress.
    drag(0, {900, 300}, false);
    ASSERT_TRUE(RAUCore::selectedPipe);
    core->DeletePipingCircles();
    EXPECT_FALSE(RAUCore::selectedPipe);
    frame({mouse(T::MouseUp, {900, 300})});
    EXPECT_TRUE(overlay->child(0)->children().empty());
    EXPECT_TRUE(overlay->child(1)->children().empty());
    for (int i = 0; i < 4; ++i) expectFree(i);
}

} // namespace

namespace {

// The core test scene carries the bar and the overlay, wired to its core.
class PipingSceneTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        resetInterfaceState();
        RAUCore::resetStatics();
        ZelvarG::registerScenes();
        ASSERT_TRUE(SceneManager::loadScene("AssemblyCoreTest"));
        scene = SceneManager::activeScene();
    }
    void TearDown() override {
        RAUCore::resetStatics();
        ShellTest::TearDown();
        resetInterfaceState();
    }
};

TEST_F(PipingSceneTest, TheCoreTestSceneCarriesTheBarAndTheOverlay) {
    frames(2);
    auto* core = scene->find("RAUCore")->getComponent<RAUCore>();
    ASSERT_TRUE(core->AdaptableSettingsBar);
    ASSERT_TRUE(core->PipingSystem);
    ASSERT_TRUE(core->pipeRep);
    ASSERT_TRUE(core->Parts);
    SceneObject* bar = core->AdaptableSettingsBar.get();
    for (int row : {0, 1}) {
        EXPECT_TRUE(bar->child(size_t(row))->child(0)->getComponent<ui::InputField>());
        EXPECT_TRUE(bar->child(size_t(row))->child(1)->getComponent<ui::Slider>());
    }
    EXPECT_TRUE(bar->child(2)->getComponent<ZelvarG::ColorSelect>());
    EXPECT_FALSE(bar->activeInHierarchy()) << "nothing resizable is selected";
    EXPECT_EQ(core->PipingSystem->child(2), core->pipeRep.get());
    EXPECT_TRUE(core->pipeRep->getComponent<pipingCircle>());
    for (SceneObject* o : scene->findAllWithTag("TranslatableText", true))
        EXPECT_TRUE(o->getComponent<ui::Text>()) << o->name;

    // The tool bar's piping button shows the overlay; the build button hides it.
    auto* tools = scene->findObjectOfType<ZelvarG::SelectTool>();
    ASSERT_TRUE(tools);
    tools->SetTarget(0);
    frames(1);
    EXPECT_TRUE(core->PipingSystem->activeInHierarchy());
    EXPECT_EQ(RAUCore::Tool, ZelvarG::ToolTypes::Piping);
    tools->SetTarget(1);
    EXPECT_FALSE(core->PipingSystem->activeInHierarchy());
}

} // namespace
