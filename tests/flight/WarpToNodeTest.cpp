// Warp to a maneuver node on a real orbit: the largest step while it is far, stepped down as it
// nears, stopping half a minute before it without passing; the warp buttons' rules still hold.
#include "FlightFixture.h"

#include "flight/ManeuverPlan.h"
#include "flightui/ManeuverBurn.h"
#include "flightui/WarpToNode.h"
#include "shell/DropNotDown.h"

#include <gtest/gtest.h>

namespace {

using ZelvarG::ManeuverBurn;
using ZelvarG::ManeuverNode;
using ZelvarG::ManeuverPlan;
using ZelvarG::RocketManagement;
using ZelvarG::WarpToNode;

class WarpToNodeTest : public FlightTest {
protected:
    void SetUp() override {
        FlightTest::SetUp();
        selector = scene->createObject("Warp")->addComponent<ZelvarG::DropNotDown>();
        selector->Items = {"1x", "3x", "5x", "10x", "100x", "1000x"};
        clock->smD = zelvar::Ref<ZelvarG::DropNotDown>(selector);
        burn = crafts->addComponent<ManeuverBurn>();
        warp = crafts->addComponent<WarpToNode>();
    }
    /// The focused craft on a circular orbit with one node `inSeconds` ahead.
    zelvar::SceneObject* craftWithNode(double altitude, float inSeconds) {
        zelvar::SceneObject* craft = orbitingCraft("Earth", altitude);
        ManeuverNode n;
        n.timeToNode = inSeconds;
        n.prograde = 100;
        craft->addComponent<ManeuverPlan>()->add(n);
        frames(2);
        return craft;
    }
    ZelvarG::DropNotDown* selector = nullptr;
    ManeuverBurn* burn = nullptr;
    WarpToNode* warp = nullptr;
};

TEST_F(WarpToNodeTest, ItWarpsAtTheLargestStepAndStopsHalfAMinuteBeforeTheNodeWithoutPassingIt) {
    craftWithNode(100000, 2000);
    ASSERT_TRUE(burn->hasNode);
    warp->Toggle();
    ASSERT_TRUE(warp->active);
    float fastest = 1;
    double least = 1e9;
    int n = 0;
    for (; warp->active && n < 2000; ++n) {
        frames(1);
        fastest = std::max(fastest, RocketManagement::SimulationTime);
        least = std::min(least, warp->SecondsToStop());
    }
    EXPECT_FALSE(warp->active);
    EXPECT_EQ(fastest, 1000.0f);
    EXPECT_GT(least, -0.03) << "never past the stop point by more than a frame at 1x";
    frames(1);
    EXPECT_EQ(RocketManagement::SimulationTime, 1.0f);
    EXPECT_NEAR(burn->timeToNode, 30.0, 0.1) << "no thrust, so no burn time: the lead alone";
    EXPECT_LT(n, 250) << "most of the way at 1000x";
    // Past the stop point there is nothing to warp to.
    warp->Toggle();
    EXPECT_FALSE(warp->active);
}

TEST_F(WarpToNodeTest, TheWarpButtonsRulesHold) {
    // Inside the atmosphere the warp is refused as the buttons are.
    zelvar::SceneObject* low = craftWithNode(50000, 2000);
    warp->Toggle();
    frames(2);
    EXPECT_FALSE(warp->active);
    EXPECT_EQ(RocketManagement::SimulationTime, 1.0f);
    scene->destroy(low);
    frames(1);

    // A step the player picks ends it there; pressed again it ends at 1x.
    craftWithNode(100000, 2000);
    warp->Toggle();
    frames(3);
    ASSERT_EQ(RocketManagement::SimulationTime, 1000.0f);
    clock->ChangeSimulationTime(-1);
    frames(2);
    EXPECT_FALSE(warp->active);
    EXPECT_EQ(RocketManagement::SimulationTime, 100.0f);
    warp->Toggle();
    frames(2);
    ASSERT_TRUE(warp->active);
    EXPECT_EQ(RocketManagement::SimulationTime, 1000.0f);
    warp->Toggle();
    frames(2);
    EXPECT_FALSE(warp->active);
    EXPECT_EQ(RocketManagement::SimulationTime, 1.0f);
    // The node gone, the warp ends.
    warp->Toggle();
    frames(2);
    RocketManagement::RocketFocused->getComponent<ManeuverPlan>()->nodes.clear();
    frames(2);
    EXPECT_FALSE(warp->active);
    EXPECT_EQ(RocketManagement::SimulationTime, 1.0f);
}

} // namespace
