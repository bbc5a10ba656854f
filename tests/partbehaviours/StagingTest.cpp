// Staging in flight: the separator turns what hangs below it into "Debris", and the staging rule
// picks the stages of a rocket in order.
#include "PartFlightFixture.h"
#include "partbehaviours/StageRule.h"
#include "partbehaviours/StageSeparator.h"

#include <algorithm>
#include <set>

using namespace zelvar;
using namespace ZelvarG;

namespace {

class StagingTest : public PartFlightTest {};

// Names of the direct children, compared as a multiset: order does not matter, but repeats do, so
// losing one of the four fins would show.
std::multiset<std::string> names(const SceneObject* craft) {
    std::multiset<std::string> out;
    for (auto* c : craft->children()) out.insert(c->name);
    return out;
}

// Sums actualMass over the direct children and passes over those without VABMode. It goes round
// PartGravity, so it can serve as an independent check on totalMass.
float partsMass(const SceneObject* craft) {
    float m = 0;
    for (auto* c : craft->children())
        if (auto* v = c->getComponent<VABMode>()) m += v->actualMass;
    return m;
}

// World-space centre of the parts, each position weighted by its mass. The division by partsMass
// needs at least one child with a VABMode and a mass that is not zero.
Vec3 partsCentre(const SceneObject* craft) {
    Vec3 sum;
    for (auto* c : craft->children())
        if (auto* v = c->getComponent<VABMode>()) sum += c->position() * v->actualMass;
    return sum / partsMass(craft);
}

} // namespace

TEST_F(StagingTest, TheExampleRocketDropsItsLowerStageAsDebrisAndBothFlyOn) {
    buildWorld(3000.0f);
    SceneObject* rocket = makeExample({}, {30, 150, 0});
    frames(5);
    SceneObject* separator = part(rocket, "Stage Separator");
    ASSERT_NE(separator, nullptr);
    // Height and membership are read before firing. Afterwards the separator hangs under another
    // parent, and its local height is no longer measured in the rocket's frame.
    const float sepY = separator->localPosition().y;
    std::multiset<std::string> below, above;
    for (auto* c : rocket->children())
        if (c != separator) (c->localPosition().y < sepY ? below : above).insert(c->name);
    // The separator leaves with the lower half, so it is expected among the debris although the
    // loop above kept it out of both sets.
    below.insert("Stage Separator");
    ASSERT_EQ(below.count("Lifter Engine"), 1u);
    ASSERT_EQ(below.count("Fin"), 4u);
    const Vec3 v0 = body(rocket)->totalVelocity;
    const std::size_t craftsBefore = crafts->childCount();

    // The click is only a flag; the frame that follows is what acts on it and splits the craft.
    vab(separator)->ActivationClick = true;
    frames(1);
    ASSERT_EQ(crafts->childCount(), craftsBefore + 1) << "one new spacecraft";
    SceneObject* debris = separator->parent();
    ASSERT_NE(debris, rocket);
    // rfind with start position 0 can match only at the very beginning, which makes this a prefix
    // test.
    EXPECT_EQ(debris->name.rfind("Debris(", 0), 0u) << debris->name;
    EXPECT_EQ(names(debris), below) << "the separator and everything below it";
    EXPECT_EQ(names(rocket), above) << "the upper stage keeps the pod";
    EXPECT_TRUE(vab(separator)->Activated);
    EXPECT_FALSE(separator->getComponent<StageSeparator>()->enabled()) << "a separator fires once";
    EXPECT_EQ(RocketManagement::RocketFocused.get(), rocket);
    // No impulse: both start with the rocket's velocity (one frame of gravity later).
    EXPECT_LT((body(debris)->totalVelocity - v0).magnitude(), 0.5f);
    frames(1);
    // The two crafts are compared with each other here instead of with v0, so gravity, which pulls
    // both alike, drops out and only a separation kick would show.
    EXPECT_LT((body(debris)->totalVelocity - body(rocket)->totalVelocity).magnitude(), 0.5f);

    frames(50);
    for (SceneObject* craft : {rocket, debris}) {
        SCOPED_TRACE(craft->name);
        const PartGravity* g = body(craft);
        // The tolerance is relative, a thousandth of the craft's mass, so that float rounding in
        // the sum does not matter for heavy craft.
        EXPECT_NEAR(g->totalMass, partsMass(craft), 1e-3f * g->totalMass);
        const Vec3 com = craft->getComponent<RigidBody>()->worldCenterOfMass();
        EXPECT_LT((com - partsCentre(craft)).magnitude(), 0.01f) << "centre of mass of its own parts";
        EXPECT_GT(altitude(craft), 3000.0f) << "still flying up";
    }
    EXPECT_LT((body(debris)->totalVelocity - body(rocket)->totalVelocity).magnitude(), 15.0f) << "apart only by drag";
    // Absolute masses of the two halves: 4027 for the upper one and 6064 for the debris, each
    // within 10. The check against partsMass above would miss a part whose own mass is wrong.
    EXPECT_NEAR(body(rocket)->totalMass, 50 + 900 + 250 + 250 + 2577, 10);
    EXPECT_NEAR(body(debris)->totalMass, 60 + 300 + 5154 + 450 + 100, 10);
    // They coast apart only as their own drag makes them.
    EXPECT_LT(Vec3::distance(rocket->position(), debris->position()), 12.0f);
}

TEST_F(StagingTest, ACutThatLeavesTheCraftInOnePieceMakesNoDebris) {
    // The three parts form a ring: 1-2, 2-3 and 1-3. Cutting 2-3 still leaves 3 reachable from 2
    // by way of 1, so there is no second piece to split off.
    buildWorld(3000.0f);
    // The upper tank is also joined to the lower one round the separator.
    SceneObject* craft = makeCraft({
        {"C Fuel Tank", 1, {2, 3}, {0, 0, 0}},
        {"Stage Separator", 2, {1, 3}, {0, 1.06f, 0}},
        {"C Fuel Tank", 3, {2, 1}, {0, 2.12f, 0}},
    });
    frames(2);
    const std::size_t before = crafts->childCount();
    SceneObject* separator = part(craft, "Stage Separator");
    vab(separator)->ActivationClick = true;
    frames(1);
    EXPECT_EQ(crafts->childCount(), before);
    EXPECT_EQ(separator->parent(), craft);
    // The separator started with links {1, 3}; firing removes 3, the tank above, and keeps 1.
    EXPECT_EQ(vab(separator)->id_connected, std::vector<int>{1}) << "the link above is cut all the same";
    EXPECT_TRUE(vab(separator)->Activated);
}

TEST_F(StagingTest, ThreeStagesAndTwoSideBoostersFireInTheRulesOrder) {
    buildWorld(3000.0f);
    SceneObject* craft = makeCraft({
        {"Solid Booster Motor", 10, {11}, {-1.2f, -0.2f, 0}},
        {"Solid Booster Casing", 11, {10, 2}, {-1.2f, 1.35f, 0}},
        {"Solid Booster Motor", 12, {13}, {1.2f, -0.2f, 0}},
        {"Solid Booster Casing", 13, {12, 2}, {1.2f, 1.35f, 0}},
        {"Lifter Engine", 1, {2}, {0, 0, 0}},
        {"C Fuel Tank", 2, {1, 3, 11, 13}, {0, 1.6f, 0}},
        {"Stage Separator", 3, {2, 4}, {0, 2.66f, 0}},
        {"Vacuum Engine", 4, {3, 5}, {0, 3.17f, 0}},
        {"N Fuel Tank", 5, {4, 6}, {0, 4.37f, 0}},
        {"Stage Separator", 6, {5, 7}, {0, 5.18f, 0}},
        {"Compact Engine", 7, {6, 8}, {0, 5.49f, 0}},
        {"Command Pod", 8, {7, 9}, {0, 6.29f, 0}},
        {"Parachute", 9, {8}, {0, 6.99f, 0}},
    });
    frames(1);
    // Heights as the craft has them after centring: what the rule sees.
    const std::vector<std::pair<std::string, std::size_t>> want = {
        {"Solid Booster Motor", 2}, // the lowest; the lifter 0.2 higher is another type
        {"Lifter Engine", 1},       {"Stage Separator", 1}, {"Vacuum Engine", 1},
        {"Stage Separator", 1},     {"Compact Engine", 1},  {"Parachute", 1},
    };
    // Each round asks for the next stage and then marks its parts, so the order of the list is the
    // order of firing. Tanks, casings and the pod are absent from it although some hang lower than
    // parts that are listed: they are never staged.
    for (const auto& [name, count] : want) {
        SCOPED_TRACE(name);
        const StageRule::Stage stage = StageRule::NextStage(*craft);
        EXPECT_EQ(stage.name, name);
        ASSERT_EQ(stage.parts.size(), count);
        for (SceneObject* p : stage.parts) {
            EXPECT_EQ(p->name, name);
            // The boosters sit only 0.2 below the lifter, inside this 0.3 margin, so height alone
            // would not keep the lifter out of their stage; the name does.
            EXPECT_NEAR(p->localPosition().y, stage.height, 0.3f);
            // Staging marks them; their behaviours would fire them.
            vab(p)->neverActivated = false;
        }
    }
    const StageRule::Stage last = StageRule::NextStage(*craft);
    EXPECT_TRUE(last.parts.empty()) << "nothing left to stage";
    EXPECT_EQ(last.name, "");
    // With no part left the height reads 1000, far above this craft, so an empty parts list is the
    // sign that staging is over, not the height.
    EXPECT_EQ(last.height, 1000.0f);
}
