// Planned burns travel with their craft through the world file; files written before crafts
// had any still load.
#include "world/WorldFixture.h"

#include "craft/SpaceCraftUtility.h"
#include "flight/ManeuverPlan.h"
#include "flight/RocketManagement.h"

using namespace zelvar;
using ZelvarG::ManeuverNode;
using ZelvarG::ManeuverPlan;
using ZelvarG::SpaceCrafts;
using ZelvarG::Utility::SpaceCraftUtility;
using Json = JsonRecord::Json;

class ManeuverNodesTest : public WorldTest {};

// Sends a craft's record through JSON text and loads it twice, once with its nodes and once with
// their key removed.
TEST_F(ManeuverNodesTest, NodesAreSavedWithTheCraftAndOlderRecordsLoadWithout) {
    SceneObject* craft = loader->InstantiateSpaceCraft("Planner", {0, 10, 0}, {}, {});
    ASSERT_TRUE(loader->InstantiatePart(tank(1, {}, {0, 0, 0}, 500.0f), craft));
    auto* plan = craft->addComponent<ManeuverPlan>();
    // The later node is added first, so the order checked below comes from add and not from the
    // calls. The values are time, prograde, normal and radial.
    plan->add({900.5f, 850.25f, -3.0f, 12.0f});
    plan->add({120.0f, 10.0f, 0.0f, 0.0f});
    ASSERT_EQ(plan->nodes.front().timeToNode, 120.0f) << "kept in time order";
    // LoadFullSpacecraft takes the tank from this file; the JSON text carries the craft's state
    // and nodes.
    ASSERT_TRUE(loader->SaveSpaceCraftBuildData(*craft));

    const std::string text = JsonRecord::write(SpaceCraftUtility::SpaceCraftToData(*craft));
    SpaceCrafts back;
    std::string error;
    ASSERT_TRUE(JsonRecord::read(text, back, error)) << error;
    SceneObject* again = loader->LoadFullSpacecraft(back);
    ASSERT_TRUE(again);
    auto* restored = again->getComponent<ManeuverPlan>();
    ASSERT_TRUE(restored);
    ASSERT_EQ(restored->nodes.size(), 2u);
    // Exact comparison works because these values have exact binary forms, which the text must
    // preserve.
    EXPECT_EQ(restored->nodes[1].timeToNode, 900.5f);
    EXPECT_EQ(restored->nodes[1].prograde, 850.25f);
    EXPECT_EQ(restored->nodes[1].normal, -3.0f);
    EXPECT_EQ(restored->nodes[1].radial, 12.0f);

    // A record from before planned burns existed.
    Json old = Json::parse(text);
    old.erase("maneuverNodes");
    SpaceCrafts older;
    ASSERT_TRUE(JsonRecord::read(old.dump(), older, error)) << error;
    EXPECT_TRUE(older.maneuverNodes.empty());
    SceneObject* plain = loader->LoadFullSpacecraft(older);
    ASSERT_TRUE(plain);
    // Without nodes no plan component is added, so code that reads a craft's plan must allow for
    // null.
    EXPECT_EQ(plain->getComponent<ManeuverPlan>(), nullptr);
    EXPECT_EQ(plain->childCount(), 1u);
}

TEST_F(ManeuverNodesTest, NodeTimesCountDownWithTheSimulationClockAndPassedNodesGo) {
    SceneObject* craft = loader->InstantiateSpaceCraft("Clock", {0, 10, 0}, {}, {});
    auto* plan = craft->addComponent<ManeuverPlan>();
    // A node stays in the plan until it is this many seconds past.
    plan->keepAfter = 10;
    plan->add({100.0f, 1, 0, 0});
    plan->add({5.0f, 2, 0, 0});
    EXPECT_DOUBLE_EQ(plan->totalDeltaV(), 3.0);
    // An update takes off SimulationTime * deltaTime = 10 * 0.5 = 5 s.
    ZelvarG::RocketManagement::SimulationTime = 10.0f;
    Time::deltaTime = 0.5f;
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) plan->update();
    };
    frames(2); // 10 s of game time
    ASSERT_EQ(plan->nodes.size(), 2u);
    // 5 - 10 = -5: past, but within keepAfter. One more update makes it -10, and reaching the
    // limit is enough to remove it.
    EXPECT_NEAR(plan->nodes[0].timeToNode, -5.0, 1e-6);
    EXPECT_NEAR(plan->nodes[1].timeToNode, 90.0, 1e-6);
    frames(1); // the first is now 10 s past and goes
    ASSERT_EQ(plan->nodes.size(), 1u);
    EXPECT_EQ(plan->nodes[0].prograde, 1.0f);
    ZelvarG::RocketManagement::SimulationTime = 0.0f; // paused
    frames(4);
    // 90 - 5 = 85 from the third update; the four paused ones take off nothing.
    EXPECT_NEAR(plan->nodes[0].timeToNode, 85.0, 1e-6);
    // Both clocks are static and outlive the test, so they are set back for whatever runs next.
    ZelvarG::RocketManagement::SimulationTime = 1.0f;
    Time::deltaTime = 0.0f;
}
