// Maneuver nodes flown from the flight view with the keys: a craft set on a low circular orbit
// gets a node, warps to it (B), holds on its burn (N), burns it down with the throttle keys and
// flies on. The Moon transfer is checked against the encounter the node predicted; a short burn
// against the apoapsis it predicted.
#include "BuildingScenario.h"

#include "engine/ui/Text.h"
#include "flight/KeplerMath.h"
#include "flight/ManeuverPlan.h"
#include "flight/PartGravity.h"
#include "flight/RocketManagement.h"
#include "flight/TrajectoryPrediction.h"
#include "flight/Universe.h"
#include "flight/gravity.h"
#include "flightui/BurnMarker.h"
#include "flightui/LoadRocket.h"
#include "flightui/ManeuverPlanner.h"
#include "flightui/ManeuverBurn.h"
#include "flightui/WarpToNode.h"

#include <cmath>
#include <cstdio>

namespace {

using ZelvarG::LoadRocket;
using ZelvarG::ManeuverBurn;
using ZelvarG::ManeuverNode;
using ZelvarG::ManeuverPlan;
using ZelvarG::PartGravity;
using ZelvarG::RocketManagement;
using ZelvarG::TrajectoryPrediction;
using ZelvarG::WarpToNode;
using zelvar::DVec3;
using zelvar::InputEvent;
using zelvar::KeyCode;
using zelvar::SceneObject;

class FlyANode : public BuildingPlayer {
protected:
    SceneObject* crafts() const { return scene->find("Spacecrafts"); }
    ManeuverBurn* burn() const { return crafts()->getComponent<ManeuverBurn>(); }
    LoadRocket* controller() const { return crafts()->getComponent<LoadRocket>(); }
    ManeuverPlan* plan() const { return craft()->object()->getComponent<ManeuverPlan>(); }
    std::string readout() const { return scene->find("NodeBurnReadout")->getComponent<zelvar::ui::Text>()->text; }

    void press(KeyCode k, int held = 2) {
        key(k, true);
        frames(held);
        key(k, false);
        frames(1);
    }
    template <class F> bool until(F done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (!craft()) return false;
            if (done()) return true;
            frames(1);
        }
        return false;
    }

    /// The example rocket launched, then set on a circular orbit 100 km up (lifted with the
    /// universe, given the circular speed) with its first stage lit at zero throttle.
    void launchIntoOrbit() {
        r1 = launchOntoLowOrbit();
        ASSERT_GT(r1, 0);
        mu = double(craft()->nearestBody()->M) * double(ZelvarG::KeplerMath::G);
        frames(10);
        press(KeyCode::Space);
        frames(10);
        ASSERT_EQ(controller()->stagesFired, 1);
    }

    /// The bodies where they are now, for predictions from this frame on.
    std::vector<TrajectoryPrediction::Body> bodies() const {
        std::vector<TrajectoryPrediction::Body> out;
        ZelvarG::ManeuverPlanner::sceneBodies(*scene, out);
        return out;
    }
    /// The craft's state relative to Earth's centre now.
    void state(DVec3& r, DVec3& v) const {
        const auto* universe = ZelvarG::Universe::find(*scene);
        r = DVec3(craft()->object()->position()) - universe->worldPosition(*craft()->nearestBody());
        v = DVec3(craft()->totalVelocity);
    }
    /// The patches after a prograde burn `dv` at `t` seconds from now.
    std::vector<TrajectoryPrediction::Patch> predictNode(const TrajectoryPrediction& p, double t, double dv) const {
        DVec3 r, v, rt, vt;
        state(r, v);
        TrajectoryPrediction::propagate(mu, r, v, t, rt, vt);
        return p.predict(p.find("Earth"), rt, vt + TrajectoryPrediction::burnVector(rt, vt, dv, 0, 0), t, 2 * 86400.0);
    }
    /// The Moon's periapsis radius of a prediction [m]; -1 without an encounter.
    static double moonPeriapsis(const TrajectoryPrediction& p, const std::vector<TrajectoryPrediction::Patch>& patches) {
        if (patches.size() < 2 || patches[0].end != TrajectoryPrediction::End::Enter) return -1;
        return patches[1].body == p.find("Moon") ? patches[1].periapsis : -1;
    }
    double angleToBurn() const {
        const zelvar::Vec3 up = craft()->object()->up();
        return std::acos(std::clamp(double(zelvar::Vec3::dot(up, burn()->direction)), -1.0, 1.0)) * 57.29578;
    }

    /// Warps to the node with B, holds on it with N, waits for the nose and the node, then burns
    /// with Z until a second of full thrust is left, finishes at a tenth of the throttle (X, then
    /// Shift held ten frames) and cuts it (X) once the node is done. Returns the seconds burned.
    double flyTheNode(bool coastMidway = false) {
        press(KeyCode::N);
        EXPECT_TRUE(controller()->PointingRocket && controller()->PointingManeuver) << "holding the node";
        press(KeyCode::B);
        auto* warp = crafts()->getComponent<WarpToNode>();
        EXPECT_TRUE(warp->active);
        float fastest = 1;
        int framesWarping = 0;
        while (warp->active && framesWarping < 20000) {
            fastest = std::max(fastest, RocketManagement::SimulationTime);
            EXPECT_GT(warp->SecondsToStop(), -0.1) << "past the stop point at " << RocketManagement::SimulationTime << "x";
            frames(1);
            ++framesWarping;
        }
        EXPECT_FALSE(warp->active);
        EXPECT_EQ(fastest, 1000.0f) << "the warp used the largest step";
        EXPECT_EQ(RocketManagement::SimulationTime, 1.0f);
        const double lead = burn()->timeToNode - burn()->burnTime / 2;
        EXPECT_GT(lead, 29.0);
        EXPECT_LT(lead, 31.0) << "the warp stops half a minute before the burn";
        warpFrames = framesWarping;

        EXPECT_TRUE(until([&] { return burn()->timeToNode <= burn()->burnTime / 2; }, 3000));
        EXPECT_LT(angleToBurn(), 2.0) << "the hold has turned the nose onto the burn";
        // The flight camera looks back along the orbit, so a prograde burn lies behind it and the
        // marker waits on the screen's edge; the camera dragged round brings it into view.
        EXPECT_TRUE(scene->find("BurnMarker")) << "the burn marker is shown";
        auto* marker = scene->find("BurnMarkers")->getComponent<ZelvarG::BurnMarker>();
        for (int stroke = 0; stroke < 3 && marker->clamped; ++stroke) {
            down({300, 480}); // open sky between the telemetry and the holds
            for (int i = 0; i < 175 && marker->clamped; ++i) moveTo(at + zelvar::Vec2{4, 0}, 1);
            up();
        }
        EXPECT_FALSE(marker->clamped) << "the burn direction comes into view";
        snapshot("burn-marker");
        const double start = zelvar::Time::time;
        key(KeyCode::Z, true);
        if (coastMidway) {
            // Half burnt, the engines off for a second: the Δv to go holds while the clock runs.
            const double full = burn()->remaining;
            EXPECT_TRUE(until([&] { return burn()->remaining < full / 2; }, 3000));
            key(KeyCode::Z, false);
            press(KeyCode::X);
            const double left = burn()->remaining, before = burn()->timeToNode;
            EXPECT_TRUE(burn()->locked);
            hold(1.0f);
            EXPECT_NEAR(burn()->remaining, left, 0.05) << "counted from the velocity, not the time";
            EXPECT_LT(burn()->timeToNode, before - 0.9);
            key(KeyCode::Z, true);
        }
        EXPECT_TRUE(until([&] { return burn()->burnTime < 1.0 || !burn()->hasNode; }, 6000));
        key(KeyCode::Z, false);
        press(KeyCode::X);
        press(KeyCode::LeftShift, 10);
        EXPECT_TRUE(until([&] { return !burn()->hasNode; }, 3000)) << "the node is flown";
        press(KeyCode::X);
        return zelvar::Time::time - start;
    }

    double mu = 0, r1 = 0;
    int warpFrames = 0;
};

TEST_P(FlyANode, AHohmannNodeFlownWithTheKeysMeetsTheMoonAsPredicted) {
    launchIntoOrbit();
    if (HasFatalFailure()) return;
    // The vis-viva Hohmann burn from this orbit to the Moon's mean distance.
    const TrajectoryPrediction prediction(bodies());
    const int moon = prediction.find("Moon");
    ASSERT_GE(moon, 0);
    const double r2 = prediction.bodies()[std::size_t(moon)].semiMajorAxis;
    const double hohmann = std::sqrt(mu / r1) * (std::sqrt(2 * r2 / (r1 + r2)) - 1);
    // Timed so the Moon is met with a periapsis 600 km up: the node time scanned over one
    // orbit, then refined on the side where the periapsis grows with it.
    const double moonRadius = prediction.bodies()[std::size_t(moon)].radius;
    const double wanted = moonRadius + 600000.0;
    const double period = 2 * 3.14159265358979 * std::sqrt(r1 * r1 * r1 / mu);
    double lo = -1, hi = -1, last = -1;
    for (double t = 300; t < 300 + period && hi < 0; t += 10) {
        const double pe = moonPeriapsis(prediction, predictNode(prediction, t, hohmann));
        if (last >= 0 && pe >= 0 && last < wanted && pe >= wanted) {
            lo = t - 10;
            hi = t;
        }
        last = pe;
    }
    ASSERT_GT(hi, 0) << "no node time within an orbit meets the Moon";
    for (int i = 0; i < 30; ++i) {
        const double mid = 0.5 * (lo + hi);
        (moonPeriapsis(prediction, predictNode(prediction, mid, hohmann)) < wanted ? lo : hi) = mid;
    }
    const double nodeTime = 0.5 * (lo + hi);
    const double planned = moonPeriapsis(prediction, predictNode(prediction, nodeTime, hohmann));
    // How far the Moon's periapsis moves per m/s of error in the burn, for the tolerance below.
    const double perMs = std::fabs(moonPeriapsis(prediction, predictNode(prediction, nodeTime, hohmann + 1.0)) - planned);

    ManeuverNode node;
    node.timeToNode = float(nodeTime);
    node.prograde = float(hohmann);
    craft()->object()->addComponent<ManeuverPlan>()->add(node);
    frames(2);
    ASSERT_TRUE(burn()->hasNode);
    EXPECT_NEAR(burn()->remaining, hohmann, 0.5);
    EXPECT_NE(readout().find("Node Δv: " + std::to_string(int(hohmann))), std::string::npos) << readout();
    EXPECT_NE(readout().find("T-"), std::string::npos) << readout();

    const double seconds = flyTheNode();
    ASSERT_TRUE(craft());
    EXPECT_EQ(burn()->nodesDone, 1);
    EXPECT_TRUE(plan()->nodes.empty()) << "the flown node is removed";
    EXPECT_FALSE(controller()->PointingRocket) << "the hold ends with its node";
    // What the burn really gave: the encounter predicted from the orbit it left.
    const TrajectoryPrediction after(bodies());
    DVec3 r, v;
    state(r, v);
    const double reached = moonPeriapsis(after, after.predict(after.find("Earth"), r, v, 0, 2 * 86400.0));

    // The coast at the largest warp, until the Moon's sphere of influence takes the craft.
    for (int i = 0; i < 5; ++i) press(KeyCode::Period);
    EXPECT_EQ(RocketManagement::SimulationTime, 1000.0f);
    ASSERT_TRUE(until([&] { return craft()->NearestPlanet && craft()->NearestPlanet->name == "Moon"; }, 4000))
        << "no encounter with the Moon";
    // The periapsis of the path relative to the Moon as the craft enters its sphere: position
    // from the two centres; the craft's velocity is relative to the Moon from the frame it
    // entered the sphere on.
    const auto* moonBody = craft()->nearestBody();
    const auto* universe = ZelvarG::Universe::find(*scene);
    const DVec3 rm = DVec3(craft()->object()->position()) - universe->worldPosition(*moonBody);
    const DVec3 vm = DVec3(craft()->totalVelocity);
    double flown = 0, apo = 0;
    TrajectoryPrediction::apsides(double(moonBody->M) * double(ZelvarG::KeplerMath::G), rm, vm, flown, apo);
    if (std::getenv("ZELVAR_SCENARIO_LOG"))
        std::printf("[node] dv %.1f node at %.0f s burn %.1f s warp frames %d; Moon periapsis planned %.0f km, after the "
                    "burn %.0f km, flown %.0f km (the game's elements: %.0f km); %.0f km per m/s\n",
                    hohmann, nodeTime, seconds, warpFrames, planned / 1000, reached / 1000, flown / 1000,
                    double(craft()->OE.Periapsis) / 1000, perMs / 1000);
    // The coast under warp follows the prediction from the orbit the burn left: the analytic
    // warp is exact, and the Moon moves some 10 km in a frame at 1000x, which is as finely as
    // the entry is seen.
    EXPECT_NEAR(flown, reached, 20000.0);
    // Against the plan, the burn itself: an impulse at the node, flown as a finite burn that
    // ends within 0.1 m/s (a frame at a tenth of the throttle gives some 0.03 m/s), pointed by a
    // hold that lags the burn vector a little (the remaining vector takes the error back in).
    // 1 m/s of Δv error, at the periapsis' sensitivity measured above, bounds it.
    EXPECT_NEAR(flown, planned, perMs + 20000.0);
    EXPECT_GT(flown, moonRadius) << "the craft passes the Moon";
    // The game's own elements around the Moon say the same: a velocity left relative to Earth
    // would put the periapsis hundreds of kilometres off.
    EXPECT_EQ(craft()->OE.ReferencePlanet, "Moon");
    EXPECT_NEAR(double(craft()->OE.Periapsis), flown, 0.01 * flown);
}

TEST_P(FlyANode, AShortBurnReachesTheApoapsisItsNodePredicted) {
    if (std::getenv("ZELVAR_SCENARIO_SHOTS")) startDrawing();
    launchIntoOrbit();
    if (HasFatalFailure()) return;
    ManeuverNode node;
    node.timeToNode = 900.0f;
    node.prograde = 250.0f;
    craft()->object()->addComponent<ManeuverPlan>()->add(node);
    frames(2);
    // The apoapsis of the orbit the node predicts.
    DVec3 r, v, rAt, vAt;
    state(r, v);
    const DVec3 b = ManeuverBurn::NodeBurn(mu, r, v, plan()->nodes.front(), rAt, vAt);
    double pe = 0, ap = 0;
    TrajectoryPrediction::apsides(mu, rAt, vAt + b, pe, ap);

    const double seconds = flyTheNode(true);
    ASSERT_TRUE(craft());
    EXPECT_LT(seconds, 30.0) << "a short burn";
    const double radius = craft()->nearestBody()->Radius;
    EXPECT_NEAR(craft()->OE.Apoapsis - radius, ap - radius, 0.01 * (ap - radius)) << "apoapsis altitude within 1 %";
    if (std::getenv("ZELVAR_SCENARIO_LOG"))
        std::printf("[node] short burn %.1f s: apoapsis planned %.1f km, flown %.1f km\n", seconds, ap / 1000,
                    double(craft()->OE.Apoapsis) / 1000);
}

INSTANTIATE_TEST_SUITE_P(Keys, FlyANode, ::testing::Values(PointerKind::Mouse), pointerName);

} // namespace
