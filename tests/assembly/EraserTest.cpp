// Eraser mode: a press and a release on the same part delete it; anything else deletes nothing.
#include "assembly/PaletteFixture.h"

using namespace zelvar;
using ZelvarG::RAUCore;

namespace {

class Eraser : public PaletteTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        touch = GetParam();
        PaletteTest::SetUp();
        tank = place("C Fuel Tank", 1, {0, 1, 0});
        ring = place("Structural Cylinder", 2, {0, 2.25f, 0});
        probe = place("Probe Core", 3, {0, 2.65f, 0});
        spare = place("C Fuel Tank", 4, {3, 1, 0});
        link(tank, ring);
        link(ring, probe);
        frames(1);
    }
    void toggleEraser() {
        const Vec2 at = centre(palette->Eraser.get());
        press(at);
        release(at);
    }
    SceneObject *tank = nullptr, *ring = nullptr, *probe = nullptr, *spare = nullptr;
};


TEST_P(Eraser, PressAndReleaseOnTheSamePartDeleteItAndItsLinks) {
    toggleEraser();
    ASSERT_EQ(core->NextInstantiate, 0);
    const Vec2 onRing = screen({0, 2.25f, -0.6f});
    const Vec2 onSpare = screen({3, 1, -0.6f});

    // Pressed on the ring, released on another part: nothing goes, the ring keeps its links.
    press(onRing);
    EXPECT_EQ(RAUCore::SelectedObject.get(), ring);
    slide(onRing, onSpare, 4);
    release(onSpare);
    frames(1);
    EXPECT_EQ(parts().size(), 4u);
    EXPECT_FALSE(RAUCore::SelectedObject);
    EXPECT_EQ(vab(ring)->id_connected, (std::vector<int>{1, 3}));

    // Released on empty floor: nothing goes either.
    const Vec2 floor = screen({-4, 0, 3});
    press(onRing);
    slide(onRing, floor, 4);
    release(floor);
    frames(1);
    EXPECT_EQ(parts().size(), 4u);

    // Released over the palette: nothing happens on release.
    press(onRing);
    slide(onRing, {40, 120}, 4);
    release({40, 120});
    frames(1);
    EXPECT_EQ(parts().size(), 4u);
    press(floor);
    release(floor);

    // Pressed and released on the ring: it goes, and neither neighbour lists it.
    press(onRing);
    hold(0.1f);
    release(onRing);
    frames(1);
    EXPECT_FALSE(partNamed("Structural Cylinder"));
    EXPECT_FALSE(RAUCore::SelectedObject);
    EXPECT_TRUE(vab(tank)->id_connected.empty());
    EXPECT_TRUE(vab(probe)->id_connected.empty());
    EXPECT_TRUE(linksConsistent());
    EXPECT_EQ(core->NextInstantiate, 0) << "eraser mode lasts";

    // Out of eraser mode, a new part takes the freed id without the old links.
    toggleEraser();
    ASSERT_EQ(core->NextInstantiate, -1);
    const Vec2 from = centre(button(0, "Structural Cylinder"));
    press(from);
    slide(from, {900, 420}, 3);
    hold(0.1f);
    SceneObject* fresh = RAUCore::SelectedObject.get();
    ASSERT_TRUE(fresh);
    release({900, 420});
    EXPECT_EQ(vab(fresh)->id, 2);
    EXPECT_TRUE(vab(fresh)->id_connected.empty());
    EXPECT_FALSE(lists(tank, 2));
    EXPECT_FALSE(lists(probe, 2));
    EXPECT_TRUE(linksConsistent());
}

TEST_P(Eraser, ThePartUnderTheEraserIsTintedRed) {
    toggleEraser();
    const Vec2 onSpare = screen({3, 1, -0.6f});
    press(onSpare);
    ASSERT_EQ(RAUCore::SelectedObject.get(), spare);
    // Loaded by hand, the part gets the highlight the palette would have given it.
    vab(spare)->IndividualHighlight = std::make_shared<Material>(*core->Highlight);
    frames(1);
    EXPECT_EQ(vab(spare)->IndividualHighlight->getColor("_Color"), ZelvarG::VABMode::kEraserTint);
    const Ref<SceneObject> erased(spare);
    release(onSpare);
    frames(1);
    EXPECT_FALSE(erased);
    EXPECT_EQ(parts().size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Pointer, Eraser, ::testing::Bool(), inputName);

} // namespace
