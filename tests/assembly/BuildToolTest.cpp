// The build tool with the real catalogue, ray casts and event system: parts dragged in from the
// palette, placed parts tapped, held and picked up, and parts dropped on the interface.
#include "assembly/PaletteFixture.h"

using namespace zelvar;
using ZelvarG::RAUCore;
using Conn = ZelvarG::SelectedObjectConnectionTypes;

namespace {

class BuildTool : public PaletteTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        touch = GetParam();
        PaletteTest::SetUp();
    }
    /// Presses a palette button and drags off the palette to `to`, until the new part exists.
    SceneObject* takeFromPalette(const std::string& name, Vec2 to) {
        const Vec2 from = centre(button(0, name));
        press(from);
        slide(from, to, 3);
        hold(0.1f);
        return RAUCore::SelectedObject.get();
    }
};


TEST_P(BuildTool, APartDraggedFromThePaletteShowsAboveTheFingerAndStacksOnAPart) {
    SceneObject* tank = place("C Fuel Tank", 1, {0, 1, 0});
    frames(1);
    const Vec2 finger{900, 420};
    SceneObject* part = takeFromPalette("Structural Cylinder", finger);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->name, "Structural Cylinder");
    EXPECT_EQ(part->parent(), construction);
    EXPECT_EQ(vab(part)->id, 2) << "the smallest free id";
    EXPECT_FALSE(core->selectedFixed);
    EXPECT_EQ(core->plusPointerPos, (Vec2{0, 150}));
    EXPECT_EQ(part->child(0)->layer(), RAUCore::kIgnoredLayer);
    // The part hangs 150 pixels above the finger (within the 0.2 m placement grid).
    const Vec2 shown = screen(part->position());
    EXPECT_NEAR(shown.x, finger.x, 15.0f);
    EXPECT_NEAR(shown.y, finger.y + 150.0f, 15.0f);
    EXPECT_FALSE(core->ConnectionIcon->activeSelf()) << "nothing to attach to in the air";
    EXPECT_FALSE(core->AdaptableSettingsBar->activeSelf()) << "the ring cannot be resized";
    // Its own highlight, drawn over its collision mesh.
    ASSERT_TRUE(vab(part)->IndividualHighlight);
    EXPECT_NE(vab(part)->IndividualHighlight, core->Highlight);
    auto* renderer = part->child(0)->getComponent<MeshRenderer>();
    ASSERT_TRUE(renderer);
    EXPECT_EQ(renderer->material(), vab(part)->IndividualHighlight);

    // Onto the tank's top: the lifted pointer looks at the middle of its top face.
    const float top = 1.0f + vab(tank)->Height;
    const Vec2 onTop = screen({0, top, -0.05f}) - Vec2{0, 150};
    slide(finger, onTop, 5);
    hold(0.04f);
    EXPECT_EQ(RAUCore::SelectedObjectConnection, Conn::Face);
    EXPECT_EQ(core->sOConnectedTo.get(), tank);
    EXPECT_TRUE(core->ConnectionIcon->activeSelf());
    release(onTop);
    EXPECT_FALSE(core->ConnectionIcon->activeSelf());

    EXPECT_FALSE(RAUCore::SelectedObject);
    EXPECT_EQ(core->NextInstantiate, -2);
    EXPECT_EQ(core->plusPointerPos, (Vec2{0, 0}));
    EXPECT_EQ(part->child(0)->layer(), RAUCore::kPartLayer);
    // On the tank's axis (the face's vertex centre, a few centimetres off for a cylinder cap) and
    // standing on its top.
    EXPECT_NEAR(part->position().y, top + vab(part)->Height, 1e-4f);
    EXPECT_NEAR(part->position().x, 0.0f, 0.1f);
    EXPECT_NEAR(part->position().z, 0.0f, 0.1f);
    EXPECT_EQ(vab(part)->id_connected, (std::vector<int>{1}));
    EXPECT_EQ(vab(tank)->id_connected, (std::vector<int>{2}));
    EXPECT_TRUE(linksConsistent());
}

TEST_P(BuildTool, APlacedPartIsTappedHeldOrLeftAloneByTimeAndDistance) {
    struct Case {
        const char* what;
        float heldFor; // [s]
        float moved;   // [px], sideways while held
        bool selected, fixed, unlinked;
    };
    for (const Case& c : {Case{"a 0.24 s tap selects in place", 0.24f, 0, true, true, false},
                          Case{"a 0.36 s hold picks up", 0.36f, 0, true, false, true},
                          Case{"12 px in 0.2 s does nothing", 0.2f, 12, false, false, false}}) {
        SCOPED_TRACE(c.what);
        SceneObject* tank = place("C Fuel Tank", 1, {0, 1, 0});
        SceneObject* ring = place("Structural Cylinder", 2, {0, 2.25f, 0});
        link(tank, ring);
        frames(1);
        const Vec3 before = tank->position();
        const Vec2 at = screen({0, 0.8f, -0.6f});
        press(at);
        const int steps = int(c.heldFor / 0.02f + 0.5f);
        for (int i = 1; i <= steps; ++i) moveTo(at + Vec2{c.moved * float(i) / float(steps), 0});
        EXPECT_EQ(RAUCore::SelectedObject.get() == tank, c.selected && !c.fixed) << "picked up while held";
        EXPECT_EQ(vab(tank)->id_connected.empty(), c.unlinked);
        EXPECT_EQ(lists(ring, 1), !c.unlinked);
        release(at + Vec2{c.moved, 0});
        if (c.fixed) {
            EXPECT_EQ(RAUCore::SelectedObject.get(), tank);
            EXPECT_TRUE(core->selectedFixed);
            EXPECT_EQ(tank->position(), before) << "a tapped part stays put";
        } else {
            EXPECT_FALSE(RAUCore::SelectedObject);
        }
        if (!c.selected) {
            EXPECT_EQ(tank->position(), before);
        }
        EXPECT_TRUE(linksConsistent());
        EXPECT_TRUE(tank->activeInHierarchy() && !tank->destroyPending());

        // A tap on the empty floor lets go of whatever is selected.
        const Vec2 floor = screen({4, 0, 3});
        press(floor);
        release(floor);
        EXPECT_FALSE(RAUCore::SelectedObject);
        EXPECT_FALSE(core->selectedFixed);

        scene->destroy(tank);
        scene->destroy(ring);
        frames(1);
    }
}

TEST_P(BuildTool, APartReleasedOverTheInterfaceIsDeletedAndLeavesNoLinks) {
    SceneObject* tank = place("C Fuel Tank", 1, {0, 1, 0});
    SceneObject* ring = place("Structural Cylinder", 2, {0, 2.25f, 0});
    SceneObject* probe = place("Probe Core", 3, {0, 2.65f, 0});
    link(tank, ring);
    link(ring, probe);
    frames(1);

    // A placed part picked up and dropped on the palette's strip.
    const Vec2 at = screen({0, 2.25f, -0.6f});
    press(at);
    hold(0.36f);
    ASSERT_EQ(RAUCore::SelectedObject.get(), ring);
    const Vec2 strip{40, 120};
    slide(at, strip, 6);
    release(strip);
    frames(1);
    EXPECT_FALSE(partNamed("Structural Cylinder"));
    EXPECT_FALSE(RAUCore::SelectedObject);
    EXPECT_FALSE(lists(tank, 2));
    EXPECT_FALSE(lists(probe, 2));
    EXPECT_TRUE(linksConsistent());

    // A new part brought back onto the palette before release.
    SceneObject* fresh = takeFromPalette("Fin", {900, 300});
    ASSERT_TRUE(fresh);
    EXPECT_EQ(parts().size(), 3u);
    slide({900, 300}, strip, 6);
    EXPECT_EQ(RAUCore::SelectedObject.get(), fresh) << "a fresh part follows the finger over the palette";
    release(strip);
    frames(1);
    EXPECT_EQ(parts().size(), 2u);
    EXPECT_FALSE(partNamed("Fin"));
    EXPECT_TRUE(linksConsistent());
}

TEST_P(BuildTool, NothingIsCreatedOrSelectedWithoutAChoiceOrDuringASceneLoad) {
    SceneObject* tank = place("C Fuel Tank", 1, {0, 1, 0});
    frames(1);
    // A press on empty floor held long: no palette choice, so nothing appears.
    const Vec2 floor = screen({4, 0, 3});
    press(floor);
    hold(0.6f);
    release(floor);
    EXPECT_EQ(parts().size(), 1u);
    core->InstantiatePart();
    EXPECT_EQ(parts().size(), 1u);

    // While a scene load runs the core does nothing at all.
    ZelvarG::CallScene::loadScene = true;
    const Vec2 at = screen({0, 0.8f, -0.6f});
    press(at);
    hold(0.36f);
    EXPECT_FALSE(RAUCore::SelectedObject);
    release(at);
    EXPECT_FALSE(RAUCore::SelectedObject);
    EXPECT_EQ(tank->position(), (Vec3{0, 1, 0}));
}

INSTANTIATE_TEST_SUITE_P(Pointer, BuildTool, ::testing::Bool(), inputName);

} // namespace
