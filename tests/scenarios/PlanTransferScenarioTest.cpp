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
#include "flightui/ManeuverNodeEditor.h"
#include "flightui/ManeuverPlanner.h"
#include "flightui/OrbitPick.h"

#include <cmath>

namespace plan_transfer_test {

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
    /// Launched and set on a circular orbit 100 km up; returns its radius [m].
    double launchToLowOrbit() {
        const double r1 = launchOntoLowOrbit();
        if (r1 > 0) hold(2.0f);
        return r1;
    }
    double mu() const { return double(craft()->nearestBody()->M) * 6.67408e-11; }
    void wheel(int steps) {
        for (int i = 0; i < std::abs(steps); ++i) {
            InputEvent w;
            w.type = InputEvent::Type::Wheel;
            w.scroll = {0, steps > 0 ? 1.0f : -1.0f};
            send(InputEvent::Type::MouseMove, {640, 360});
            zelvar::Input::queueEvent(w);
            frames(1);
        }
    }
    /// The craft's orbit once round from the craft, on the screen as the map camera sees it.
    std::vector<zelvar::Vec2> orbitOnScreen(ManeuverPlanner* planner, int n) const {
        SceneObject* c = RocketManagement::RocketFocused.get();
        SceneObject* planet = craft()->NearestPlanet.get();
        SceneObject* copy = scene->find(planet->name + "_Map");
        const DVec3 r = DVec3(c->position()) - DVec3(planet->position());
        const ZelvarG::OrbitPick orbit(mu(), r, DVec3(craft()->totalVelocity), INFINITY, n);
        std::vector<zelvar::Vec2> out;
        for (const auto& p : orbit.points()) {
            const zelvar::Vec3 w = (DVec3(copy->position()) + p.r * double(planner->scaleFactor)).toVec3();
            const zelvar::Vec3 s = planner->mapCamera()->worldToScreenPoint(w);
            out.emplace_back(s.x, s.y);
        }
        return out;
    }
    zelvar::Vec2 centreOf(const std::string& name) const {
        return scene->find(name)->getComponent<zelvar::ui::RectTransform>()->screenRect().center();
    }
    bool overInterface(zelvar::Vec2 p) const { return zelvar::ui::EventSystem::of(*scene)->raycast(p) != nullptr; }
};

TEST_P(PlanTransfer, AHohmannNodeFoundWithTheButtonsMeetsTheMoon) {
    if (std::getenv("ZELVAR_SCENARIO_SHOTS")) startDrawing();
    const double r1 = launchToLowOrbit();
    ASSERT_GT(r1, 0);
    const double mu = this->mu();
    tap("MapButton");
    hold(1.0f);
    ASSERT_EQ(LoadRocket::ViewMode, LoadRocket::ViewModes::Map);
    // Without a node the panel is only its top row and the hint, leaving the orbit free to tap;
    // the step rows come with the first node.
    const auto panelHeight = [&] { return object("ManeuverPanel")->getComponent<zelvar::ui::RectTransform>()->sizeDelta.y; };
    EXPECT_FALSE(scene->find("NodePrograde3")) << "no step rows without a node";
    EXPECT_LT(panelHeight(), 100.0f);

    tap("AddNode");
    hold(0.2f);
    auto* plan = craft()->object()->getComponent<ManeuverPlan>();
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->nodes.size(), 1u);
    EXPECT_TRUE(scene->find("NodePrograde3")) << "the step rows with the node";
    EXPECT_GT(panelHeight(), 200.0f);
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

TEST_P(PlanTransfer, AHohmannNodeTappedOnTheLineAndPulledOutWithItsHandlesMeetsTheMoon) {
    if (std::getenv("ZELVAR_SCENARIO_SHOTS")) startDrawing();
    const double r1 = launchToLowOrbit();
    ASSERT_GT(r1, 0);
    tap("MapButton");
    hold(1.0f);
    ASSERT_EQ(LoadRocket::ViewMode, LoadRocket::ViewModes::Map);
    wheel(-4); // back far enough to see the whole orbit
    hold(0.5f);
    auto* planner = scene->find("ManeuverPlanner")->getComponent<ManeuverPlanner>();
    auto* editor = scene->find("ManeuverHandles")->getComponent<ZelvarG::ManeuverNodeEditor>();

    // A tap on a free spot of the line a little ahead of the craft.
    const auto line = orbitOnScreen(planner, 360);
    std::size_t spot = 15;
    while (spot < 90 && overInterface(line[spot])) ++spot;
    ASSERT_LT(spot, 90u) << "no free spot on the line";
    tap(line[spot]);
    hold(0.1f);
    auto* plan = craft()->object()->getComponent<ManeuverPlan>();
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->nodes.size(), 1u);
    const double period = 2 * 3.14159265 * std::sqrt(r1 * r1 * r1 / mu());
    EXPECT_NEAR(plan->nodes[0].timeToNode, period * double(spot) / 360.0, 0.01 * period);

    // The prograde handle pulled out until the burn is near the Hohmann figure, the rest with the buttons.
    const double r2 = 1.2e7;
    const double hohmann = std::sqrt(mu() / r1) * (std::sqrt(2 * r2 / (r1 + r2)) - 1);
    const zelvar::Vec2 node = centreOf("NodeGrip"), handle = centreOf("HandlePrograde");
    const zelvar::Vec2 out = (handle - node).normalized();
    EXPECT_EQ(zelvar::ui::EventSystem::of(*scene)->raycast(handle), scene->find("HandlePrograde")) << "the handle is uncovered";
    down(handle);
    moveTo(handle + out * 150.0f, 8);
    for (int i = 0; i < 600 && plan->nodes[0].prograde < hohmann - 30; ++i) frames(1);
    up();
    EXPECT_GT(plan->nodes[0].prograde, hohmann - 30);
    EXPECT_LT(plan->nodes[0].prograde, hohmann + 30);
    for (int i = 0; i < 8 && plan->nodes[0].prograde > hohmann + 5; ++i) tap("NodePrograde1");
    for (int i = 0; i < 8 && plan->nodes[0].prograde < hohmann - 5; ++i) tap("NodePrograde2");
    EXPECT_NEAR(plan->nodes[0].prograde, hohmann, 5.0);
    frames(2);
    ASSERT_FALSE(planner->patches().empty());
    EXPECT_GT(planner->patches()[0].apoapsis, 0.9 * r2) << "the predicted path reaches out to the Moon's orbit";

    // Then the node slid along the orbit, the player watching for the encounter.
    auto meets = [&] {
        const auto& p = planner->patches();
        return p.size() >= 2 && p[0].end == TrajectoryPrediction::End::Enter && planner->bodies()[std::size_t(p[1].body)].name == "Moon";
    };
    const auto path = orbitOnScreen(planner, 360);
    down(centreOf("NodeGrip"));
    EXPECT_EQ(editor->held(), 6) << "the press took the node";
    for (std::size_t i = spot + 1; i < path.size() && !meets(); ++i) moveTo(path[i], 1);
    up();
    ASSERT_TRUE(meets()) << "no encounter within an orbit of node places";
    EXPECT_NEAR(plan->nodes[0].prograde, hohmann, 5.0) << "the burn went with the node";
    const std::string text = scene->find("NodeReadout")->getComponent<zelvar::ui::Text>()->text;
    EXPECT_NE(text.find("Encounter: Moon"), std::string::npos) << text;

    // The orbit seen face on (the craft flies in a vertical plane), nearer and then out to the Moon.
    SceneObject* arm = scene->find("MapCameraArm");
    down({1000, 260});
    for (int i = 0; i < 60 && arm->localEulerAngles().x > 5 && arm->localEulerAngles().x < 180; ++i)
        moveTo(at + zelvar::Vec2{0, 4}, 1);
    up();
    EXPECT_EQ(plan->nodes.size(), 1u) << "turning the camera adds no node";
    hold(0.5f);
    EXPECT_TRUE(scene->find("HandlePrograde") && scene->find("NodeGrip"));
    wheel(-2);
    hold(0.3f);
    snapshot("planned-transfer-near");
    wheel(-5);
    hold(0.5f);
    snapshot("planned-transfer");
}

INSTANTIATE_TEST_SUITE_P(Pointers, PlanTransfer, ::testing::Values(PointerKind::Finger, PointerKind::Mouse), pointerName);

} // namespace plan_transfer_test
