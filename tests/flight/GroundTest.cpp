// Crafts meeting the ground: the tile under the focused craft, a gentle touch-down, a crash.
#include "FlightFixture.h"

#include <gtest/gtest.h>

namespace {

using ZelvarG::PartGravity;
using ZelvarG::RocketManagement;
using zelvar::SceneObject;

class GroundTest : public FlightTest {
protected:
    /// A one-part craft `height` above Earth's surface, focused, on the ground tile.
    SceneObject* craftAbove(double height) {
        const double R = double(body("Earth").Radius);
        centreBelow("Earth", R + height);
        scene->createObject("SurfaceTile", universeObject)->addComponent<ZelvarG::SurfaceTile>();
        SceneObject* craft = makeCraft("C", {});
        RocketManagement::RocketFocused = craft->ref();
        return craft;
    }
    /// Height of the craft's centre above Earth's surface sphere [m], in double.
    double heightOf(SceneObject* craft) { return stateAround(craft, "Earth").r.magnitude() - double(body("Earth").Radius); }
};

TEST_F(GroundTest, ACraftDroppedFrom2KilometresIsDestroyedOnImpact) {
    zelvar::Ref<SceneObject> craft = craftAbove(2000)->ref();
    float fastest = 0;
    int frame = 0;
    // Destroyed at the end of the frame that found the crash: the reference then tests false.
    for (; frame < 2000 && craft; ++frame) {
        if (auto* g = craft->getComponent<PartGravity>()) fastest = std::max(fastest, g->totalVelocity.magnitude());
        frames(1);
    }
    EXPECT_FALSE(craft);
    // It fell the whole way (20 s and more) and hit at well over 100 m/s: the air holds a 2 m,
    // one-tonne box to about 140 m/s, short of the √(2 g h) = 198 m/s of a fall without it.
    EXPECT_GT(frame, 900);
    EXPECT_GT(fastest, 120.0f);
    EXPECT_LT(fastest, 198.0f);
}

TEST_F(GroundTest, ACraftSetDownGentlyStandsStillForHalfAMinute) {
    SceneObject* craft = craftAbove(1.2);
    frames(100); // settles on the tile
    ASSERT_FALSE(craft->destroyPending());
    const double settled = heightOf(craft);
    EXPECT_NEAR(settled, 1.0, 0.05); // the box's half height
    const zelvar::DVec3 where = stateAround(craft, "Earth").r;
    for (int i = 0; i < 1500; ++i) frames(1); // 30 s
    ASSERT_FALSE(craft->destroyPending());
    EXPECT_LT((stateAround(craft, "Earth").r - where).magnitude(), 0.01);
    EXPECT_LT(std::fabs(craft->getComponent<PartGravity>()->totalVelocity.magnitude()), 0.05f);
}

} // namespace
