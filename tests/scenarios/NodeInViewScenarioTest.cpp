// A maneuver node picked from the planner panel is turned into view: the map camera turns (and
// draws back if need be) until the node and its handles are clear of the panel and in front of
// the camera, so the player can take a handle at once, by finger or by mouse. And a chain of two
// nodes is drawn burn by burn.
#include "BuildingScenario.h"

#include "engine/render/LineRenderer.h"
#include "engine/ui/RectTransform.h"
#include "flight/ManeuverPlan.h"
#include "flight/PartGravity.h"
#include "flight/RocketManagement.h"
#include "flight/TrajectoryPrediction.h"
#include "flightui/CameraControl.h"
#include "flightui/LoadRocket.h"
#include "flightui/ManeuverNodeEditor.h"
#include "flightui/ManeuverPlanner.h"

#include <cmath>
#include <functional>

namespace node_in_view_test {

using ZelvarG::LoadRocket;
using ZelvarG::ManeuverPlan;
using ZelvarG::ManeuverPlanner;
using ZelvarG::PartGravity;
using ZelvarG::RocketManagement;
using ZelvarG::TrajectoryPrediction;
using zelvar::DVec3;
using zelvar::SceneObject;
using zelvar::Vec2;
using zelvar::Vec3;

class NodeInView : public BuildingPlayer {
protected:
    ManeuverPlanner* planner() const { return scene->find("ManeuverPlanner")->getComponent<ManeuverPlanner>(); }
    ManeuverPlan* plan() const { return craft()->object()->getComponent<ManeuverPlan>(); }
    zelvar::Camera* mapCamera() const { return planner()->mapCamera(); }
    SceneObject* arm() const { return mapCamera()->object()->parent(); }

    /// Sets the map camera's view at once, as if the player had turned it there.
    void view(float pitch, float yaw, float distance) {
        arm()->setLocalRotation(zelvar::Quat::euler(pitch, yaw, 0.0f));
        arm()->getComponent<ZelvarG::CameraControl>()->rotInput = {pitch, yaw};
        mapCamera()->object()->setLocalPosition({0, 0, -distance});
    }
    /// The first view of a grid in which `where` holds for the map point `at`; false if none.
    bool findView(Vec3 at, const std::function<bool(Vec3 screen)>& where) {
        const float d0 = -mapCamera()->object()->localPosition().z;
        for (float distance : {d0, d0 * 0.5f, d0 * 0.25f, d0 * 2.0f})
            for (float pitch = -60; pitch <= 80; pitch += 10)
                for (float yaw = 0; yaw < 360; yaw += 10) {
                    view(pitch, yaw, distance);
                    if (where(mapCamera()->worldToScreenPoint(at))) return true;
                }
        return false;
    }
    /// Where a node a quarter of the orbit ahead will be on the map (the panel's "Add node").
    Vec3 quarterAhead() const {
        SceneObject* c = RocketManagement::RocketFocused.get();
        SceneObject* planet = craft()->NearestPlanet.get();
        const DVec3 r = DVec3(c->position()) - DVec3(planet->position()), v(craft()->totalVelocity);
        DVec3 r1, v1;
        TrajectoryPrediction::propagate(mu(), r, v, 0.25 * double(craft()->OE.OrbitalPeriod), r1, v1);
        return (DVec3(scene->find(planet->name + "_Map")->position()) + r1 * double(planner()->scaleFactor)).toVec3();
    }
    double mu() const { return double(craft()->nearestBody()->M) * double(ZelvarG::KeplerMath::G); }
    Vec2 centreOf(const std::string& name) const {
        return scene->find(name)->getComponent<zelvar::ui::RectTransform>()->screenRect().center();
    }
    SceneObject* hit(Vec2 p) const { return zelvar::ui::EventSystem::of(*scene)->raycast(p); }
    bool underPanel(Vec2 p) const {
        for (SceneObject* o = hit(p); o; o = o->parent())
            if (o->name == "ManeuverPanel") return true;
        return false;
    }

    /// The selected node's grip and all six handles are shown, on the screen, and the frontmost
    /// element under each is itself; then the prograde handle, pulled, raises the burn.
    void expectSelectedNodeInReach() {
        const char* grips[] = {"NodeGrip", "HandlePrograde", "HandleRetrograde", "HandleNormal",
                               "HandleAntinormal", "HandleRadialOut", "HandleRadialIn"};
        for (const char* g : grips) {
            SCOPED_TRACE(g);
            SceneObject* o = scene->find(g);
            ASSERT_TRUE(o) << "shown";
            const Vec2 c = centreOf(g);
            EXPECT_TRUE(c.x > 0 && c.y > 0 && c.x < 1280 && c.y < 720) << c.x << ", " << c.y;
            SceneObject* top = hit(c);
            EXPECT_EQ(top, o) << "uncovered, under " << (top ? top->name : "nothing");
        }
        auto* editor = scene->find("ManeuverHandles")->getComponent<ZelvarG::ManeuverNodeEditor>();
        const std::size_t sel = planner()->selected;
        const float before = plan()->nodes[sel].prograde;
        const Vec2 node = centreOf("NodeGrip"), handle = centreOf("HandlePrograde");
        down(handle);
        EXPECT_EQ(editor->held(), 0) << "the press took the prograde handle";
        moveTo(handle + (handle - node).normalized() * 90.0f, 6);
        hold(1.0f);
        up();
        EXPECT_GT(plan()->nodes[sel].prograde, before + 5.0f) << "pulling the handle raised the burn";
    }
};

TEST_P(NodeInView, ANodePickedFromThePanelIsTurnedIntoViewClearOfThePanel) {
    if (std::getenv("ZELVAR_SCENARIO_SHOTS")) startDrawing();
    ASSERT_GT(launchOntoLowOrbit(), 0);
    hold(2.0f);
    tap("MapButton");
    hold(1.0f);
    ASSERT_EQ(LoadRocket::ViewMode, LoadRocket::ViewModes::Map);

    // The player has turned the camera so that the quarter-orbit point is behind it.
    const Vec3 ahead = quarterAhead();
    ASSERT_TRUE(findView(ahead, [](Vec3 s) { return s.z < 0; })) << "no view with the point behind the camera";
    hold(0.2f);
    tap("AddNode");
    ASSERT_TRUE(plan());
    ASSERT_EQ(plan()->nodes.size(), 1u);
    hold(1.0f);
    const float zoom = mapCamera()->object()->localPosition().z;
    {
        SCOPED_TRACE("a new node behind the camera");
        EXPECT_LT(Vec2::distance(centreOf("NodeGrip"), {640, 360}), 40.0f) << "the view is centred on the node";
        EXPECT_NEAR(mapCamera()->object()->localPosition().z, zoom, 1e-3f) << "at the player's zoom";
        expectSelectedNodeInReach();
    }

    // A second node; then the view turned so that the first lies under the panel.
    tap("AddNode");
    hold(1.0f);
    ASSERT_EQ(plan()->nodes.size(), 2u);
    ASSERT_EQ(planner()->selected, 1u);
    const Vec3 first = planner()->nodePoints()[0];
    ASSERT_TRUE(findView(first, [&](Vec3 s) { return s.z > 0 && underPanel({s.x, s.y}); }))
        << "no view with the first node under the panel";
    hold(0.2f);
    {
        const Vec3 s = mapCamera()->worldToScreenPoint(planner()->nodePoints()[0]);
        ASSERT_TRUE(underPanel({s.x, s.y})) << "the first node lies under the panel";
    }
    tap("NextNode");
    hold(1.0f);
    ASSERT_EQ(planner()->selected, 0u);
    {
        SCOPED_TRACE("the first node, picked from the panel while under it");
        expectSelectedNodeInReach();
    }

    // The two burns as a chain: the path from the first burn meets the second node, the second
    // burn's path starts there.
    for (int i = 0; i < 3; ++i) tap("NodePrograde3");
    tap("NextNode");
    hold(0.5f);
    for (int i = 0; i < 4; ++i) tap("NodePrograde3");
    for (int i = 0; i < 3; ++i) tap("NodeTime3"); // on round to the far side of the first burn's path
    hold(1.0f);
    const auto& segs = planner()->segments();
    ASSERT_GE(segs.size(), 2u);
    EXPECT_EQ(segs.front().node, 0u);
    EXPECT_EQ(segs.back().node, 1u);
    const std::vector<Vec3> nodes = planner()->nodePoints();
    EXPECT_LT(Vec3::distance(segs.front().from, nodes[0]), 1e-3f);
    EXPECT_LT(Vec3::distance(segs.front().to, nodes[1]), 1e-3f);
    EXPECT_LT(Vec3::distance(segs[1].from, nodes[1]), 1e-3f);
    snapshot("chained-nodes");
    view(0, 0, 1500); // face on: the orbit lies in a vertical plane
    hold(0.5f);
    snapshot("chained-nodes-above");

    // With the nodes gone the view is about the craft again.
    tap("DeleteNode");
    tap("DeleteNode");
    hold(1.0f);
    ASSERT_TRUE(plan()->nodes.empty());
    EXPECT_LT(Vec3::distance(arm()->position(), scene->find("CraftMarker")->position()), 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Pointers, NodeInView, ::testing::Values(PointerKind::Finger, PointerKind::Mouse), pointerName);

} // namespace node_in_view_test
