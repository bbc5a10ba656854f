// The trash can: it shows while a part is dragged, opens while the pointer is over it and
// deletes the part dropped on it.
#include "assembly/PaletteFixture.h"

using namespace zelvar;
using ZelvarG::RAUCore;
using ZelvarG::TrashCanRAU;

namespace {

// Runs each test twice, with mouse and with touch. The parameter is stored before the base set-up
// so that the set-up already knows which pointer is in use.
class TrashCan : public PaletteTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        touch = GetParam();
        PaletteTest::SetUp();
    }
};


TEST_P(TrashCan, OpensUnderADraggedPartAndDeletesItOnRelease) {
    SceneObject* tank = place("C Fuel Tank", 1, {0, 1, 0});
    SceneObject* ring = place("Structural Cylinder", 2, {0, 2.25f, 0});
    link(tank, ring);
    frames(1);
    EXPECT_FALSE(trashCan()->activeSelf()) << "out of the way until a part is dragged";

    const Vec2 at = screen({0, 2.25f, -0.6f});
    press(at);
    // Holding for 0.36 s picks the part up. A press released at once only selects it, as the
    // second test shows.
    hold(0.36f);
    ASSERT_EQ(RAUCore::SelectedObject.get(), ring);
    frames(1);
    ASSERT_TRUE(trashCan()->activeSelf());
    auto* trash = trashCan()->getComponent<TrashCanRAU>();
    expectNear(trash->ScaleTransform->localScale(), {1, 1, 1});
    EXPECT_NEAR(trash->TrashTamp->localEulerAngles().z, 0.0f, 1e-3f);

    const Vec2 over = centre(trashCan());
    slide(at, over, 5);
    // The can eases open, so a full second passes before its scale and its 45 degree lid angle are
    // compared.
    hold(1.0f);
    expectNear(trash->ScaleTransform->localScale(), {1.3f, 1.3f, 1});
    EXPECT_NEAR(trash->TrashTamp->localEulerAngles().z, 45.0f, 0.05f);
    EXPECT_EQ(RAUCore::SelectedObject.get(), ring) << "still in hand while hovering";

    release(over);
    frames(1);
    EXPECT_FALSE(partNamed("Structural Cylinder"));
    EXPECT_FALSE(RAUCore::SelectedObject);
    EXPECT_FALSE(trashCan()->activeSelf());
    // Deleting the ring must also take its link off the tank, or the tank would keep the id of a
    // part that is gone.
    EXPECT_TRUE(vab(tank)->id_connected.empty());
    EXPECT_TRUE(linksConsistent());
}

TEST_P(TrashCan, LeavingItSettlesItBackAndATappedPartDoesNotShowIt) {
    SceneObject* tank = place("C Fuel Tank", 1, {0, 1, 0});
    frames(1);
    const Vec2 at = screen({0, 0.8f, -0.6f});
    press(at);
    hold(0.36f);
    frames(1);
    auto* trash = trashCan()->getComponent<TrashCanRAU>();
    const Vec2 over = centre(trashCan());
    slide(at, over, 5);
    // Half a second over the can lets it start to open, so there is something to settle back after
    // the slide away.
    hold(0.5f);
    slide(over, {700, 300}, 5);
    hold(1.0f);
    expectNear(trash->ScaleTransform->localScale(), {1, 1, 1}, 1e-2f);
    EXPECT_NEAR(trash->TrashTamp->localEulerAngles().z, 0.0f, 0.05f);
    release({700, 300});
    frames(1);
    EXPECT_TRUE(partNamed("C Fuel Tank")) << "dropped on the scene, not in the can";
    EXPECT_FALSE(trashCan()->activeSelf());

    // A tapped part stays put and brings no trash can.
    const Vec2 onTank = screen(tank->position() + Vec3{0, -0.2f, -0.6f});
    press(onTank);
    release(onTank);
    frames(1);
    ASSERT_EQ(RAUCore::SelectedObject.get(), tank);
    EXPECT_FALSE(trashCan()->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Pointer, TrashCan, ::testing::Bool(), inputName);

} // namespace
