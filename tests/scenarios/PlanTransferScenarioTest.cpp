// A transfer to the Moon planned in the map view as a player plans it: set on a low orbit, open
// the map, add a node, step its prograde Δv to the Hohmann figure and its time until the
// predicted path meets the Moon. Every change is a tap on the planner's buttons.
#include "BuildingScenario.h"

#include "engine/render/LineRenderer.h"
#include "engine/ui/Text.h"
#include "flight/ManeuverPlan.h"
#include "flight/PartGravity.h"
#include "flight/RocketManagement.h"
#include "flight/Universe.h"
#include "flight/gravity.h"
#include "flightui/LoadRocket.h"
#include "flightui/ManeuverPlanner.h"

#include <cmath>

namespace {

using ZelvarG::LoadRocket;
using ZelvarG::ManeuverPlan;
using ZelvarG::ManeuverPlanner;
using ZelvarG::PartGravity;
using ZelvarG::RocketManagement;
using ZelvarG::TrajectoryPrediction;
using zelvar::DVec3;
using zelvar::InputEvent;
using zelvar::SceneObject;

class PlanTransfer : public BuildingPlayer {
protected:
    void TearDown() override {
        RocketManagement::resetStatics();
        LoadRocket::resetStatics();
        BuildingPlayer::TearDown();
    }
    PartGravity* craft() const {
        SceneObject* c = RocketManagement::RocketFocused.get();
        return c ? c->getComponent<PartGravity>() : nullptr;
    }
};

} // namespace

TEST_P(PlanTransfer, AHohmannNodeFoundWithTheButtonsMeetsTheMoon) {
    if (std::getenv("ZELVAR_SCENARIO_SHOTS")) startDrawing();
    openBuilding();
    closeWindows();
    tap("LaunchButton");
    ASSERT_TRUE(waitForFlight());
    closeWindows();
    auto* universe = ZelvarG::Universe::find(*scene);
    ASSERT_TRUE(universe && craft());
    universe->move({0, -100000.0, 0});
    frames(1);
    const double mu = double(craft()->nearestBody()->M) * 6.67408e-11;
    const double r1 = craft()->nearestBody()->Radius + craft()->Altitude;
    craft()->fixVelocity = {float(std::sqrt(mu / r1)), 0, 0};
    craft()->VelocityAdjust();
    hold(2.0f);
    tap("MapButton");
    hold(1.0f);
    ASSERT_EQ(LoadRocket::ViewMode, LoadRocket::ViewModes::Map);

    tap("AddNode");
    hold(0.2f);
    auto* plan = craft()->object()->getComponent<ManeuverPlan>();
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->nodes.size(), 1u);
    // The vis-viva Hohmann burn from this orbit to the Moon's distance, to the nearest 10 m/s.
    const double r2 = 1.2e7;
    const double hohmann = std::sqrt(mu / r1) * (std::sqrt(2 * r2 / (r1 + r2)) - 1);
    const int hundreds = int(hohmann / 100), tens = int(std::lround((hohmann - 100 * hundreds) / 10));
    for (int i = 0; i < hundreds; ++i) tap("NodePrograde3");
    for (int i = 0; i < tens; ++i) tap("NodePrograde2");
    EXPECT_NEAR(plan->nodes[0].prograde, hohmann, 5.0);

    // The player steps the node later a minute at a time, watching for the encounter.
    auto* planner = scene->find("ManeuverPlanner")->getComponent<ManeuverPlanner>();
    auto meets = [&] {
        const auto& p = planner->patches();
        return p.size() >= 2 && p[0].end == TrajectoryPrediction::End::Enter && planner->bodies()[std::size_t(p[1].body)].name == "Moon";
    };
    frames(1);
    const double period = 2 * 3.14159265 * std::sqrt(r1 * r1 * r1 / mu);
    int steps = 0;
    for (; steps < int(period / 60) + 2 && !meets(); ++steps) {
        if (steps % 10 == 9) tap("NodeTime3");
        else tap("NodeTime2");
    }
    ASSERT_TRUE(meets()) << "no encounter within an orbit of node times";
    const auto& moonPatch = planner->patches()[1];
    EXPECT_LT(moonPatch.periapsis, planner->bodies()[std::size_t(moonPatch.body)].soi);
    const std::string text = scene->find("NodeReadout")->getComponent<zelvar::ui::Text>()->text;
    EXPECT_NE(text.find("Encounter: Moon"), std::string::npos) << text;
    EXPECT_NE(text.find("Δv 8"), std::string::npos) << text;
    auto* line = scene->find("PlannedPath2")->getComponent<zelvar::LineRenderer>();
    EXPECT_GT(line->positionCount(), 10) << "the path around the Moon is drawn";

    // A second node, empty for now, chains on: seen from it the path is the transfer already.
    tap("AddNode");
    frames(2);
    ASSERT_EQ(plan->nodes.size(), 2u);
    EXPECT_EQ(planner->selected, 1u);
    EXPECT_GT(plan->nodes[1].timeToNode, plan->nodes[0].timeToNode);
    EXPECT_TRUE(meets()) << "the first burn is part of the second node's prediction";
    tap("NextNode");
    frames(2);
    EXPECT_EQ(planner->selected, 0u);

    for (int i = 0; i < 14; ++i) {
        InputEvent w;
        w.type = InputEvent::Type::Wheel;
        w.scroll = {0, -1};
        send(InputEvent::Type::MouseMove, {640, 360});
        zelvar::Input::queueEvent(w);
        frames(1);
    }
    hold(0.5f);
    snapshot("map-planned-transfer");
}

INSTANTIATE_TEST_SUITE_P(Pointers, PlanTransfer, ::testing::Values(PointerKind::Mouse), pointerName);
