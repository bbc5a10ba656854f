// The map's planned path through a chain of maneuver nodes: from each burn to the next node on
// the path that burn makes, then the last burn's path, each piece once and in order, whichever
// node is selected.
#include "FlightUiFixture.h"

#include "engine/render/LineRenderer.h"
#include "flight/KeplerMath.h"
#include "flight/ManeuverPlan.h"
#include "flight/TrajectoryPrediction.h"
#include "flightui/ManeuverPlanner.h"
#include "scenes/ManeuverPlannerUi.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zelvar;
using ZelvarG::KeplerMath;
using ZelvarG::ManeuverPlan;
using ZelvarG::ManeuverPlanner;
using ZelvarG::TrajectoryPrediction;

namespace chained_nodes_test {

// Each test places the craft on a circular orbit, edits its ManeuverPlan, runs one frame so the
// planner recomputes, then reads back the planner's segments and line renderers.
class ChainedNodesPathTest : public FlightUiTest {
protected:
    void SetUp() override {
        FlightUiTest::SetUp();
        ZelvarG::buildManeuverPlanner(*scene, canvas);
        planner = find("ManeuverPlanner")->getComponent<ManeuverPlanner>();
        craft = makeCraft({{"Capsule", 0}}, 100000.0f);
        lr->ChangeViewMode();
        // The clock stands, so that the nodes' times are those the planner saw.
        ZelvarG::RocketManagement::SimulationTime = 0.0f;
        frames(1);
    }
    void TearDown() override {
        // SimulationTime is static and was set to 0 for this test, so it must be reset or later
        // tests would run with a standing clock.
        ZelvarG::RocketManagement::resetStatics();
        FlightUiTest::TearDown();
    }
    // Both factors are widened before multiplying, so the product is not rounded to float.
    double mu() const { return double(kMass) * double(KeplerMath::G); }

    ManeuverPlanner* planner = nullptr;
    SceneObject* craft = nullptr;
};

/// Map points closer than this are one point [map units; 10 m].
constexpr float kSame = 1e-3f;

TEST_F(ChainedNodesPathTest, EachBurnsPathRunsToTheNextNodeThenTheLastOnesToTheHorizon) {
    struct Node {
        // Time counts in seconds from now, not from the previous node; the burn parts are in m/s.
        float time, prograde, radial;
    };
    struct Case {
        const char* what;
        std::vector<Node> nodes;
        std::size_t selected;
    } cases[] = {
        {"two nodes, the first selected", {{500, 200, 0}, {1400, 120, -30}}, 0},
        {"two nodes, the second selected", {{500, 200, 0}, {1400, 120, -30}}, 1},
        // More pieces than the scene built lines for.
        {"four nodes", {{300, 60, 0}, {800, 60, 20}, {1300, -40, 0}, {1800, 60, 0}}, 2},
        // The path between runs round more than once: drawn once round, not to the next node.
        {"a node two revolutions after the first", {{300, 100, 0}, {7000, -100, 0}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double r0 = kRadius + 100000.0;
        const Vec3 rel(float(r0), 0, 0);
        // The direction has no x part, so it is perpendicular to the radius; at circular speed
        // this gives a circular orbit tilted out of the xz plane.
        const Vec3 v = Vec3(0, 0.3f, 0.95f).normalized() * float(std::sqrt(mu() / r0));
        craft->setPosition(earth->position() + rel);
        flightBody(craft)->totalVelocity = v;
        // The craft and its plan carry over from case to case, so the component is added once and
        // its nodes are cleared each time.
        auto* plan = craft->getComponent<ManeuverPlan>();
        if (!plan) plan = craft->addComponent<ManeuverPlan>();
        plan->nodes.clear();
        for (const Node& n : c.nodes) {
            ZelvarG::ManeuverNode m;
            m.timeToNode = n.time;
            m.prograde = n.prograde;
            m.radial = n.radial;
            plan->add(m);
        }
        // The expected chain below never looks at the selection, so the first two cases, with
        // equal nodes, must give the same path.
        planner->selected = c.selected;
        frames(1);
        ASSERT_EQ(plan->nodes.size(), c.nodes.size());

        // The chain worked out here on its own: each node's state before its burn.
        const double k = planner->scaleFactor;
        DVec3 r(rel), vel(v);
        double t = 0;
        std::vector<DVec3> before;
        std::vector<double> period;
        for (const ZelvarG::ManeuverNode& n : plan->nodes) {
            // Node times share one origin, so each leg runs only for the difference: nodes at 300
            // and 800 s give legs of 300 and 500 s. This needs the nodes in ascending time.
            TrajectoryPrediction::propagate(mu(), r, vel, double(n.timeToNode) - t, r, vel);
            // Stored before the burn is added; the burn changes the velocity only, so this is also
            // where the next piece starts.
            before.push_back(r);
            vel += TrajectoryPrediction::burnVector(r, vel, n.prograde, n.normal, n.radial);
            // Vis-viva solved for the semi-major axis after the burn. The period below is real
            // only while the orbit stays bound, with a above zero.
            const double a = 1.0 / (2.0 / r.magnitude() - vel.sqrMagnitude() / mu());
            period.push_back(2 * 3.14159265358979 * std::sqrt(a * a * a / mu()));
            t = n.timeToNode;
        }
        const std::vector<Vec3> points = planner->nodePoints();
        ASSERT_EQ(points.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i)
            EXPECT_LT(Vec3::distance(points[i], earthMap->position() + (before[i] * k).toVec3()), kSame) << "node " << i + 1;

        const auto& segs = planner->segments();
        // One piece per node here: one body, no encounter.
        ASSERT_EQ(segs.size(), plan->nodes.size());
        for (std::size_t i = 0; i < segs.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "piece " << i + 1);
            const auto& s = segs[i];
            EXPECT_EQ(s.node, i) << "in node order, none before the first burn (that is the current orbit)";
            EXPECT_NEAR(s.t0, plan->nodes[i].timeToNode, 1e-3);
            EXPECT_LT(Vec3::distance(s.from, points[i]), kSame) << "starts at its node";
            const bool last = i + 1 == segs.size();
            // Infinity lets the minimum below pick one full revolution for the last piece. With
            // nodes at 500 and 1400 s, the first piece ends at 1400 if its period exceeds 900 s;
            // otherwise it ends at 500 plus the period.
            const double next = last ? INFINITY : double(plan->nodes[i + 1].timeToNode);
            EXPECT_NEAR(s.t1, std::min(next, s.t0 + period[i]), 1e-3 * period[i]) << "ends at the next node or once round";
            // A piece cut off after one revolution ends back near its own node, so only a shorter
            // gap can be checked against the next one.
            if (!last && next - s.t0 < period[i]) {
                EXPECT_LT(Vec3::distance(s.to, points[i + 1]), kSame) << "meets the next node";
            }
            // A missing line becomes null and fails the assertion instead of being read out of
            // range.
            const LineRenderer* line = planner->lines.size() > i ? planner->lines[i].get() : nullptr;
            ASSERT_TRUE(line);
            ASSERT_GE(line->positions.size(), 2u);
            EXPECT_EQ(line->positions.front(), s.from);
            EXPECT_EQ(line->positions.back(), s.to);
        }
        // The two-node case after the four-node one depends on this: lines filled earlier must be
        // emptied.
        for (std::size_t i = segs.size(); i < planner->lines.size(); ++i)
            EXPECT_TRUE(planner->lines[i]->positions.empty()) << "no stale piece on line " << i + 1;
    }
}

TEST_F(ChainedNodesPathTest, NoNodesNoPlannedPath) {
    const double r0 = kRadius + 100000.0;
    craft->setPosition(earth->position() + Vec3(float(r0), 0, 0));
    flightBody(craft)->totalVelocity = Vec3(0, 0, float(std::sqrt(mu() / r0)));
    auto* plan = craft->addComponent<ManeuverPlan>();
    plan->nodes.push_back({});
    plan->nodes.back().timeToNode = 500;
    plan->nodes.back().prograde = 100;
    frames(1);
    // Shows that a path was there first, so the emptiness below comes from clearing the nodes.
    ASSERT_FALSE(planner->segments().empty());
    plan->nodes.clear();
    frames(1);
    EXPECT_TRUE(planner->segments().empty());
    for (const auto& l : planner->lines) EXPECT_TRUE(l->positions.empty());
}

} // namespace chained_nodes_test
