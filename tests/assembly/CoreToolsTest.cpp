#include "assembly/AssemblyFixture.h"
#include "engine/ui/Text.h"

#include <cmath>
#include <functional>

using namespace zelvar;
using ZelvarG::RAUCore;
using ZelvarG::ToolTypes;
using Conn = ZelvarG::SelectedObjectConnectionTypes;

namespace {

class CoreToolsTest : public AssemblyTest {
protected:
    // Plain pointers to objects of the test scene; nothing here owns them.
    struct Indicators {
        ui::Text* mass;
        ui::Text* volume;
        SceneObject* marker;
    };
    /// The mass and volume labels and the centre-of-mass marker, handed to the core.
    Indicators indicators() {
        // The label starts with its caption only. The expected texts below are this caption
        // followed by the figure and its unit.
        auto* mass = scene->createObject("Mass")->addComponent<ui::Text>();
        mass->text = "Mass: ";
        auto* volume = scene->createObject("Volume")->addComponent<ui::Text>();
        volume->text = "Volume: ";
        SceneObject* marker = scene->createObject("CenterOfMass");
        core->massIndicator = mass;
        core->volumeIndicator = volume;
        core->CenterOfMass = marker;
        return {mass, volume, marker};
    }
    void SetUp() override {
        // Must come first: the lines below already use the scene and the core.
        AssemblyTest::SetUp();
        arrows = scene->createObject("XYZMoveArrows");
        struct Arrow {
            const char* name;
            Vec3 centre, size;
            bool viaPlane;
        };
        // Each box is 1.5 long and centred 0.75 along its axis, so it reaches from the arrow's
        // origin to 1.5. Only Y carries its box on a child, which covers both ways of hitting an
        // arrow.
        for (const Arrow& a : {Arrow{"X", {0.75f, 0, 0}, {1.5f, 0.1f, 0.1f}, false},
                               Arrow{"Y", {0, 0.75f, 0}, {0.1f, 1.5f, 0.1f}, true},
                               Arrow{"Z", {0, 0, 0.75f}, {0.1f, 0.1f, 1.5f}, false}}) {
            auto* arrow = scene->createObject(a.name, arrows);
            arrow->setLayer(8);
            // A hit on an arrow's projection plane counts as a hit on the arrow.
            auto* holder = a.viaPlane ? scene->createObject("ProjectionPlane", arrow) : arrow;
            // The object holding the collider needs the layer too, because the ray meets the box
            // and not its parent.
            holder->setLayer(8);
            auto* box = holder->addComponent<BoxCollider>();
            box->setCenter(a.centre);
            box->setSize(a.size);
        }
        arrows->setActive(false);
        core->XYZMoveArrows = arrows;
        // A bit mask and not a layer number: 1u << 8 is 256, which selects the layer 8 given to
        // the arrows above.
        core->AxisLayer = 1u << 8;
        piping = scene->createObject("PipingSystem");
        core->PipingSystem = piping;
    }
    // Events of one call all arrive in the same frame, in the order given.
    void frame(std::initializer_list<InputEvent> events = {}) {
        for (const auto& e : events) Input::queueEvent(e);
        frames(1);
    }
    // Projects through the camera as it stands now, so the camera must be placed before an event
    // is made. An event made earlier keeps its old screen point.
    InputEvent mouse(InputEvent::Type t, Vec3 world) {
        InputEvent e;
        e.type = t;
        Vec3 s = camera->worldToScreenPoint(world);
        e.position = {s.x, s.y};
        return e;
    }
    SceneObject* arrows = nullptr;
    SceneObject* piping = nullptr;
    using T = InputEvent::Type;
};

// Takes one part through selecting, grabbing an arrow, dragging, releasing and deselecting, once
// for each axis.
TEST_F(CoreToolsTest, MoveToolSlidesAlongEachAxisInFifths) {
    struct Case {
        const char* arrow;
        Vec3 axis;
    };
    for (const Case& c : {Case{"X", {1, 0, 0}}, Case{"Y", {0, 1, 0}}, Case{"Z", {0, 0, 1}}}) {
        SCOPED_TRACE(c.arrow);
        auto* part = this->part("C Fuel Tank", {0, 1, 0});
        auto* other = this->part("Nose Cone", {0, 2.5f, 0});
        // Linked by hand on both sides, so that there is a link for the move tool to leave alone.
        vab(part)->id_connected = {vab(other)->id};
        vab(other)->id_connected = {vab(part)->id};
        placeCamera({5, 4, -6}, {0, 1, 0});
        core->setEnabled(true);
        frame();
        core->UseTool(2);

        // The move is queued ahead of the press, so the pointer is already over the part when the
        // button goes down. The point lies on the side facing the camera.
        frame({mouse(T::MouseMove, {0, 1, -0.5f}), mouse(T::MouseDown, {0, 1, -0.5f})});
        ASSERT_EQ(RAUCore::SelectedObject.get(), part);
        EXPECT_EQ(vab(part)->id_connected.size(), 1u) << "the move tool never unlinks";
        EXPECT_TRUE(arrows->activeSelf());
        // Arrow size grows with the camera's distance. From (5, 4, -6) to (0, 1, 0) is the root of
        // 70, about 8.37, which gives a scale near 0.84.
        const float scale = Vec3::distance(cameraObject->position(), part->position()) / 10.0f;
        expectVec(arrows->localScale(), {scale, scale, scale});
        frame({mouse(T::MouseUp, {0, 1, -0.5f})});

        SceneObject* arrow = arrows->find(c.arrow);
        // 1.2 is in the arrow's own space, inside the box that ends at 1.5; transformPoint turns
        // it into a world point for the pointer.
        const Vec3 grab = arrow->transformPoint(c.axis * 1.2f);
        frame({mouse(T::MouseMove, grab), mouse(T::MouseDown, grab)});
        expectVec(core->SelectedDirection, c.axis, 0);
        // Grabbing alone must not shift the part.
        expectVec(part->position(), {0, 1, 0});
        // Offsets count from the grab point and not from the previous step: going from 0.6 to -0.4
        // moves the part back by a whole 1.0. Each is a multiple of 0.2 (1.2 is six fifths), so
        // snapping leaves the expected position equal to the offset.
        for (float step : {1.0f, 1.2f, 0.6f, -0.4f}) {
            frame({mouse(T::MouseMove, grab + c.axis * step)});
            expectVec(part->position(), Vec3{0, 1, 0} + c.axis * step, 1e-4f);
        }
        frame({mouse(T::MouseUp, grab + c.axis * -0.4f)});
        expectVec(core->SelectedDirection, {0, 0, 0}, 0);
        expectVec(arrows->position(), part->position()); // the arrows follow a frame later
        // With the button up, a further pointer move must leave the part exactly here, hence the
        // zero tolerance.
        const Vec3 rest = part->position();
        frame({mouse(T::MouseMove, grab + c.axis * 2.0f)});
        expectVec(part->position(), rest, 0);

        // A press that meets no arrow, off the interface, deselects.
        frame({mouse(T::MouseMove, {-3, 9, 0}), mouse(T::MouseDown, {-3, 9, 0})});
        EXPECT_FALSE(RAUCore::SelectedObject);
        frame({mouse(T::MouseUp, {-3, 9, 0})});
        EXPECT_FALSE(arrows->activeSelf());
        // Both parts go before the next axis, which places a new pair at the same positions.
        scene->destroy(part);
        scene->destroy(other);
        frames(1);
    }
}

TEST_F(CoreToolsTest, ToolSwitchDeselectsAndLinksTheDraggedPart) {
    auto* target = part("C Fuel Tank", {0, 5, 0});
    auto* dragged = part("Lifter Engine", {30, 3, 30});
    auto* old = part("N Fuel Tank", {30, 5, 30});
    vab(dragged)->id_connected = {vab(old)->id};
    vab(old)->id_connected = {vab(dragged)->id};
    // Written straight to the static, so nothing UseTool does happens before the selection.
    RAUCore::Tool = ToolTypes::Build;
    // Any non-zero value would do; it makes the reset to (0, 0) checked below visible.
    core->plusPointerPos = {0, 150};
    core->Select(dragged);
    EXPECT_TRUE(vab(dragged)->id_connected.empty()) << "picked up in the build tool: unlinked at once";
    EXPECT_TRUE(vab(old)->id_connected.empty());
    // The camera looks up from y 1 at a point on y 4, one below the target's centre, so the search
    // meets the target from underneath.
    placeCamera({0.2f, 1, -3}, {0.1f, 4, 0.2f});
    aimAt({0.1f, 4, 0.2f});
    core->FindConnection();
    ASSERT_EQ(core->sOConnectedTo.get(), target);

    // Shown by hand, so the later check proves that switching to the move tool does not hide them.
    arrows->setActive(true);
    core->UseTool(2);
    EXPECT_EQ(RAUCore::Tool, ToolTypes::Move);
    EXPECT_FALSE(RAUCore::SelectedObject);
    EXPECT_FALSE(RAUCore::objectSelected);
    EXPECT_FALSE(core->sOConnectedTo);
    // The picking test below finds layer 2 on a selected part's child; once let go, the child is
    // on 13.
    EXPECT_EQ(dragged->child(0)->layer(), 13);
    EXPECT_EQ(core->plusPointerPos, Vec2(0, 0));
    // FindConnection only noted the target. The tool switch turns that pending connection into
    // links, written on both parts.
    EXPECT_EQ(vab(dragged)->id_connected, std::vector<int>{vab(target)->id});
    EXPECT_EQ(vab(target)->id_connected, std::vector<int>{vab(dragged)->id});
    EXPECT_TRUE(arrows->activeSelf());

    core->UseTool(0);
    EXPECT_EQ(RAUCore::Tool, ToolTypes::Piping);
    EXPECT_TRUE(piping->activeSelf());
    EXPECT_FALSE(arrows->activeSelf());
    // Piping has just hidden the arrows. Without showing them again, the check after UseTool(1)
    // would pass whatever that call did.
    arrows->setActive(true);
    core->UseTool(1);
    EXPECT_EQ(RAUCore::Tool, ToolTypes::Build);
    EXPECT_FALSE(piping->activeSelf());
    EXPECT_FALSE(arrows->activeSelf());
    // Only 0, 1 and 2 are used as tools here; an index such as 7 leaves the current tool in place.
    core->UseTool(7);
    EXPECT_EQ(RAUCore::Tool, ToolTypes::Build);

    core->SetSelectType(false);
    EXPECT_EQ(RAUCore::SelectType, ZelvarG::SelectTypes::Group);
    core->SetSelectType(true);
    EXPECT_EQ(RAUCore::SelectType, ZelvarG::SelectTypes::Single);
}

TEST_F(CoreToolsTest, TryToSelectPicksThePartUnderThePointerAndRecordsTheGrab) {
    auto* part = this->part("Girder", {0, 1, 0}); // its -z face at z -0.15
    placeCamera({0, 1, -6}, {0, 1, 0});
    aimAt({0.05f, 1.2f, -0.15f});
    core->TryToSelect();
    ASSERT_EQ(RAUCore::SelectedObject.get(), part);
    // The grab distance runs from the camera to the point hit, not to the part's centre: here
    // about 5.85.
    EXPECT_NEAR(RAUCore::oSInitPos, Vec3::distance({0, 1, -6}, {0.05f, 1.2f, -0.15f}), 1e-3f);
    // The grab offset is the hit point minus the part's position: 1.2 - 1 gives 0.2 in y.
    expectVec(core->basePosition, {0.05f, 0.2f, -0.15f}, 1e-3f);
    EXPECT_EQ(part->child(0)->layer(), 2);
    // A second press off every arrow and off the interface lets go.
    core->TryToSelect();
    EXPECT_FALSE(RAUCore::SelectedObject);
    // The floor is not a part.
    placeCamera({0, 3, -6}, {0, 0, -2});
    aimAt({0, 0, -2});
    core->TryToSelect();
    EXPECT_FALSE(RAUCore::SelectedObject);
}

TEST_F(CoreToolsTest, IndicatorsShowRoundedTotalsAndTheCentreOfMass) {
    const auto [mass, volume, marker] = indicators();
    placeCamera({0, 3, -10}, {0, 2, 0});
    auto* a = part("C Fuel Tank", {-1, 1, 0});
    auto* b = part("Command Pod", {2, 4, 0});
    core->setEnabled(true);
    struct Case {
        float massA, massB, volA, volB;
        const char* massText;
        const char* volumeText;
    };
    // The figure is ten times the total, rounded to a whole number and then divided by ten with
    // the remainder dropped. 1.5 + 1.46 = 2.96 becomes 30 and shows 3; 1.5 + 1.44 = 2.94 becomes
    // 29 and shows 2; 2.5 becomes 25 and also shows 2.
    const Case cases[] = {
        {1.5f, 1.46f, 0.5f, 0.46f, "Mass: 3 kg", "Volume: 1 m\u00b3"},
        {1.5f, 1.44f, 0.5f, 0.44f, "Mass: 2 kg", "Volume: 0 m\u00b3"},
        {2.5f, 0.0f, 0.0f, 0.0f, "Mass: 2 kg", "Volume: 0 m\u00b3"},
        // Beyond what an integer holds the figure stops at 2^53 / 10 instead of wrapping negative.
        {3.0e37f, 0.0f, 0.0f, 0.0f, "Mass: 900719925474099 kg", "Volume: 0 m\u00b3"},
        {0.0f, 0.0f, 0.0f, 0.0f, "Mass: 0 kg", "Volume: 0 m\u00b3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.massText);
        vab(a)->actualMass = c.massA;
        vab(b)->actualMass = c.massB;
        vab(a)->actualVolume = c.volA;
        vab(b)->actualVolume = c.volB;
        frame();
        EXPECT_EQ(mass->text, c.massText);
        EXPECT_EQ(volume->text, c.volumeText);
        const float m = c.massA + c.massB;
        // Without mass there is no centre, so the marker is hidden; the guard below also keeps the
        // test from dividing by zero.
        EXPECT_EQ(marker->activeSelf(), m > 0);
        if (m > 0) {
            // The mass-weighted mean is taken in world space and projected afterwards; averaging
            // screen points would differ under perspective. In the first case x is (-1 * 1.5 + 2 *
            // 1.46) / 2.96, about 0.48.
            Vec3 expected = camera->worldToScreenPoint((a->position() * c.massA + b->position() * c.massB) / m);
            expectVec(marker->position(), {expected.x, expected.y, 0}, 0.01f);
        }
    }
    // During a scene load the core does nothing.
    ZelvarG::CallScene::loadScene = true;
    // The last case left the label at zero, so a label still reading 0 shows that the 7 was not
    // picked up.
    vab(a)->actualMass = 7;
    frame();
    EXPECT_EQ(mass->text, "Mass: 0 kg");
}

// The labels are worked out again only when the construction or a part's figures change; every
// kind of edit must still reach them, and the marker must follow a part that moves.
TEST_F(CoreToolsTest, IndicatorsFollowEveryEditOfTheConstruction) {
    const auto [mass, volume, marker] = indicators();
    placeCamera({0, 3, -14}, {0, 2, 0});
    SceneObject* tank = part("C Fuel Tank", {-1, 1, 0});
    SceneObject* pod = part("Command Pod", {2, 4, 0});
    core->setEnabled(true);
    frame();
    // Same rounding as in the table of the previous test: 2.96 gives 30, then 3.
    auto shown = [](float x) { return std::to_string(long(std::nearbyint(10.0f * x)) / 10); };
    // Sets the two statics directly and skips core->Select, so a selection made this way changes
    // nothing else before the edit.
    auto select = [&](SceneObject* p) {
        RAUCore::SelectedObject = p;
        RAUCore::objectSelected = true;
    };
    struct Case {
        const char* edit;
        std::function<void()> apply;
    };
    // The cases build on one another: each starts from the construction the one before left.
    // Erasing the pod comes last because moving it needs it alive.
    const Case cases[] = {
        {"resizing the tank", [&] { vab(tank)->AdaptObject(1.5f, 2.5f); }},
        {"filling the tank", [&] { select(tank); core->SetTankSettings(); RAUCore::SelectedObject.reset(); }},
        {"moving the pod", [&] { pod->setPosition({-3, 6, 1}); }},
        {"adding a probe", [&] { part("Probe Core", {0, 7, 0}); }},
        {"erasing the pod", [&] { select(pod); core->DestroySelectedObject(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        const std::string massBefore = mass->text, volumeBefore = volume->text;
        const Vec3 markerBefore = marker->position();
        c.apply();
        frame();
        // Totals are summed afresh from the tagged parts in the scene, so an added or erased part
        // counts without the test tracking it.
        float m = 0, v = 0;
        Vec3 weighted;
        for (SceneObject* p : scene->findAllWithTag("RocketPart")) {
            m += vab(p)->actualMass;
            v += vab(p)->actualVolume;
            weighted += p->position() * vab(p)->actualMass;
        }
        EXPECT_EQ(mass->text, "Mass: " + shown(m) + " kg");
        EXPECT_EQ(volume->text, "Volume: " + shown(v) + " m\u00b3");
        EXPECT_TRUE(mass->text != massBefore || volume->text != volumeBefore || marker->position() != markerBefore)
            << "the edit shows nowhere, so the case proves nothing";
        const Vec3 expected = camera->worldToScreenPoint(weighted / m);
        expectVec(marker->position(), {expected.x, expected.y, 0}, 0.01f);
    }
}

TEST_F(CoreToolsTest, FrameStepShowsOrientationControlsAndHidesThePreview) {
    auto* rotate = scene->createObject("RotatePart");
    core->RotatePart = rotate;
    auto* part = this->part("Probe Core", {0, 1, 0});
    SceneObject* preview = scene->find("RAUCore")->child(0);
    // Switched on by hand, so that the frame has something to hide.
    preview->setActive(true);
    core->setEnabled(true);
    frame();
    EXPECT_FALSE(rotate->activeSelf());
    EXPECT_FALSE(preview->activeSelf()) << "no press, no preview";
    EXPECT_EQ(core->NextInstantiate, -1);
    core->Select(part);
    frame();
    EXPECT_TRUE(rotate->activeSelf());
    // UseTool also deselects, as tested above; the controls follow in the next frame.
    core->UseTool(2);
    frame();
    EXPECT_FALSE(rotate->activeSelf());
}

} // namespace
