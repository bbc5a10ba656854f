// Editing maneuver nodes on the map with a finger or the mouse, through the real input queue:
// a tap on the orbit line adds a node at the next pass of the tapped point, a tap beside it or
// a drag that turns the camera adds none, the burn handles change the Δv faster the further
// they are pulled, the node slides along its orbit, and the camera stays put meanwhile.
#include "FlightUiFixture.h"

#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "flight/KeplerMath.h"
#include "flight/ManeuverPlan.h"
#include "flightui/ManeuverNodeEditor.h"
#include "flightui/ManeuverPlanner.h"
#include "scenes/ManeuverPlannerUi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

using namespace zelvar;
using ZelvarG::KeplerMath;
using ZelvarG::ManeuverNodeEditor;
using ZelvarG::ManeuverPlan;
using ZelvarG::ManeuverPlanner;

namespace node_editor_test {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;

enum class Pointer { Finger, Mouse };

class ManeuverNodeEditorTest : public FlightUiTest, public ::testing::WithParamInterface<Pointer> {
protected:
    void SetUp() override {
        FlightUiTest::SetUp();
        ZelvarG::buildManeuverPlanner(*scene, canvas);
        planner = find("ManeuverPlanner")->getComponent<ManeuverPlanner>();
        editor = find("ManeuverHandles")->getComponent<ManeuverNodeEditor>();
        craft = makeCraft({{"Capsule", 0}}, 100000.0f);
        lr->ChangeViewMode();
        // Far enough back to see the whole orbit around the craft in the middle of the screen.
        find("MapCamera")->setLocalPosition({0, 0, -700.0f});
        frames(2);
    }
    void TearDown() override {
        ZelvarG::RocketManagement::resetStatics();
        FlightUiTest::TearDown();
    }

    double mu() const { return double(kMass) * double(KeplerMath::G); }
    /// The craft at periapsis `r` [m] from the planet's centre, on a tilted orbit of eccentricity e.
    void fly(double r, double e) {
        const Vec3 rel(float(r), 0, 0);
        const Vec3 v = Vec3(0, 0.3f, 0.95f).normalized() * float(std::sqrt(mu() / r * (1 + e)));
        craft->setPosition(earth->position() + rel);
        auto* g = flightBody(craft);
        g->totalVelocity = v;
        g->OE = KeplerMath::FindKeplarianOrbitalElements({rel.x, rel.z, rel.y}, {v.x, v.z, v.y}, float(mu()), "Earth");
        periapsis = r;
        eccentricity = e;
        frames(2);
    }
    /// The point of the orbit at true anomaly nu from the craft's periapsis, on the map.
    Vec3 mapPoint(double nu) const {
        const double p = periapsis * (1 + eccentricity);
        const double rho = p / (1 + eccentricity * std::cos(nu));
        const Vec3 P(1, 0, 0), Q = Vec3(0, 0.3f, 0.95f).normalized();
        return earthMap->position() + (P * float(std::cos(nu)) + Q * float(std::sin(nu))) * float(rho * planner->scaleFactor);
    }
    Vec2 screenOf(Vec3 world) const {
        const Vec3 s = planner->mapCamera()->worldToScreenPoint(world);
        return {s.x, s.y};
    }
    /// The time from periapsis to anomaly nu by Kepler's equation [s].
    double timeFromPeriapsis(double nu) const {
        const double e = eccentricity, a = periapsis / (1 - e);
        double E = 2 * std::atan(std::sqrt((1 - e) / (1 + e)) * std::tan(nu / 2));
        if (E < 0) E += 2 * kPi;
        return (E - e * std::sin(E)) / std::sqrt(mu() / (a * a * a));
    }
    double period() const {
        const double a = periapsis / (1 - eccentricity);
        return 2 * kPi * std::sqrt(a * a * a / mu());
    }
    /// Unit screen vector across the line at anomaly nu.
    Vec2 acrossLine(double nu) const {
        const Vec2 d = screenOf(mapPoint(nu + 0.01)) - screenOf(mapPoint(nu - 0.01));
        return Vec2(-d.y, d.x).normalized();
    }
    Vec2 centreOf(const std::string& name) const {
        return find(name)->getComponent<ui::RectTransform>()->screenRect().center();
    }
    bool overInterface(Vec2 p) const { return canvas->getComponent<ui::Canvas>()->raycast(p) != nullptr; }

    // --- the pointer, as the input queue sees a finger or the mouse ---
    void send(InputEvent::Type t, Vec2 p) {
        InputEvent e;
        e.type = t;
        e.position = p;
        e.fingerId = 0;
        Input::queueEvent(e);
    }
    void press(Vec2 p) {
        if (GetParam() == Pointer::Finger) {
            send(InputEvent::Type::TouchDown, p);
        } else {
            send(InputEvent::Type::MouseMove, p);
            frames(1);
            send(InputEvent::Type::MouseDown, p);
        }
        at = p;
        frames(1);
    }
    void slide(Vec2 to, int steps = 8) {
        const Vec2 from = at;
        for (int i = 1; i <= steps; ++i) {
            send(GetParam() == Pointer::Finger ? InputEvent::Type::TouchMove : InputEvent::Type::MouseMove,
                 from + (to - from) * (float(i) / float(steps)));
            frames(1);
        }
        at = to;
    }
    void release() {
        send(GetParam() == Pointer::Finger ? InputEvent::Type::TouchUp : InputEvent::Type::MouseUp, at);
        frames(2);
    }
    void tap(Vec2 p) {
        press(p);
        frames(4);
        release();
    }
    ManeuverPlan* plan() const { return craft->getComponent<ManeuverPlan>(); }
    std::size_t nodeCount() const { return plan() ? plan()->nodes.size() : 0; }

    /// The map camera's state: the arm's turn and the camera's distance.
    struct CameraState {
        Quat turn;
        Vec3 dolly;
    };
    CameraState camera() const { return {find("MapCameraArm")->localRotation(), find("MapCamera")->localPosition()}; }
    static void expectSame(const CameraState& a, const CameraState& b) {
        EXPECT_NEAR(Quat::angle(a.turn, b.turn), 0.0f, 1e-3f);
        EXPECT_NEAR(Vec3::distance(a.dolly, b.dolly), 0.0f, 1e-3f);
    }

    ManeuverPlanner* planner = nullptr;
    ManeuverNodeEditor* editor = nullptr;
    SceneObject* craft = nullptr;
    double periapsis = 0, eccentricity = 0;
    Vec2 at;
};

TEST_P(ManeuverNodeEditorTest, ATapOnTheOrbitLineAddsANodeAtTheNextPassOfThatPointAndATapBesideItNone) {
    fly(kRadius + 100000.0, 0.15);
    const struct {
        double anomaly; // [deg] from the craft, which is at periapsis
        float offLine;  // [px] across the line
        bool adds;
    } cases[] = {
        {30, 0, true}, {100, 0, true}, {180, 8, true}, {250, -14, true}, {335, 0, true},
        {140, 40, false}, {300, -45, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.anomaly);
        const double nu = c.anomaly * kDeg;
        const Vec2 p = screenOf(mapPoint(nu)) + acrossLine(nu) * c.offLine;
        ASSERT_FALSE(overInterface(p)) << "the test's point is under a control: " << p.x << ", " << p.y;
        const std::size_t before = nodeCount();
        tap(p);
        if (!c.adds) {
            EXPECT_EQ(nodeCount(), before);
            continue;
        }
        ASSERT_EQ(nodeCount(), before + 1);
        const auto& nodes = plan()->nodes;
        // The new node is the selected one; the list stays in time order.
        const auto& node = nodes[planner->selected];
        EXPECT_NEAR(node.timeToNode, timeFromPeriapsis(nu), 0.004 * period()) << "of a period of " << period();
        EXPECT_EQ(node.prograde, 0.0f);
        for (std::size_t i = 1; i < nodes.size(); ++i) EXPECT_LE(nodes[i - 1].timeToNode, nodes[i].timeToNode);
    }
}

TEST_P(ManeuverNodeEditorTest, ADragAlongTheLineTurnsTheCameraAndAddsNoNode) {
    fly(kRadius + 100000.0, 0.15);
    const CameraState before = camera();
    const Vec2 start = screenOf(mapPoint(90 * kDeg));
    press(start);
    slide(start + Vec2(80, 30));
    slide(screenOf(mapPoint(91 * kDeg)));
    release();
    EXPECT_EQ(nodeCount(), 0u);
    EXPECT_GT(Quat::angle(before.turn, camera().turn), 1.0f) << "the drag turned the camera";
}

TEST_P(ManeuverNodeEditorTest, OnAnOpenPathOnlyPointsAheadOfTheCraftTakeANode) {
    // Past escape speed: the line runs out of the sphere on both sides of the craft.
    planet->GravityInfluenceDistance = 3.0e6f;
    fly(kRadius + 100000.0, 1.3);
    const double e = 1.3, a = periapsis / (e - 1), nu = 70 * kDeg;
    const double F = 2 * std::atanh(std::sqrt((e - 1) / (e + 1)) * std::tan(nu / 2));
    const double expected = (e * std::sinh(F) - F) / std::sqrt(mu() / (a * a * a));
    tap(screenOf(mapPoint(-nu)));
    EXPECT_EQ(nodeCount(), 0u) << "the craft never comes back to a point behind it";
    tap(screenOf(mapPoint(nu)));
    ASSERT_EQ(nodeCount(), 1u);
    EXPECT_NEAR(plan()->nodes[0].timeToNode, expected, 0.01 * expected);
}

TEST_P(ManeuverNodeEditorTest, APulledHandleChangesItsComponentFasterTheFurtherItIsPulledAndTheCameraStays) {
    fly(kRadius + 100000.0, 0.15);
    tap(screenOf(mapPoint(60 * kDeg)));
    ASSERT_EQ(nodeCount(), 1u);
    frames(2);
    const struct {
        const char* handle;
        int component; // prograde, normal, radial
        float sign;
    } cases[] = {{"HandlePrograde", 0, 1}, {"HandleRetrograde", 0, -1}, {"HandleNormal", 1, 1},
                 {"HandleAntinormal", 1, -1}, {"HandleRadialOut", 2, 1}, {"HandleRadialIn", 2, -1}};
    auto component = [&](int c) {
        const auto& n = plan()->nodes[0];
        return c == 0 ? n.prograde : c == 1 ? n.normal : n.radial;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handle);
        plan()->nodes[0].prograde = plan()->nodes[0].normal = plan()->nodes[0].radial = 0;
        frames(2);
        const CameraState cam = camera();
        const Vec2 node = centreOf("NodeGrip"), handle = centreOf(c.handle);
        const Vec2 out = (handle - node).normalized();
        // A short pull for a second, then a long one for a second.
        press(handle);
        EXPECT_NE(editor->held(), -1) << "the press took the handle";
        slide(handle + out * 40.0f);
        const float start = component(c.component);
        frames(50);
        const float shortGain = (component(c.component) - start) * c.sign;
        slide(handle + out * 120.0f);
        const float mid = component(c.component);
        frames(50);
        const float longGain = (component(c.component) - mid) * c.sign;
        release();
        const float after = component(c.component);
        frames(25);
        EXPECT_GT(shortGain, 0.5f);
        EXPECT_GT(longGain, 2.0f * shortGain) << "short " << shortGain << ", long " << longGain;
        EXPECT_EQ(component(c.component), after) << "letting go stops the change";
        for (int other = 0; other < 3; ++other) {
            if (other != c.component) {
                EXPECT_EQ(component(other), 0.0f);
            }
        }
        EXPECT_EQ(nodeCount(), 1u) << "a handle's press is no tap on the line";
        expectSame(cam, camera());
    }
}

TEST_P(ManeuverNodeEditorTest, PullingProgradeRaisesThePredictedApoapsis) {
    fly(kRadius + 100000.0, 0.0);
    tap(screenOf(mapPoint(90 * kDeg)));
    ASSERT_EQ(nodeCount(), 1u);
    frames(2);
    ASSERT_FALSE(planner->patches().empty());
    const double apoBefore = planner->patches()[0].apoapsis;
    const Vec2 node = centreOf("NodeGrip"), handle = centreOf("HandlePrograde");
    press(handle);
    slide(handle + (handle - node).normalized() * 150.0f);
    frames(40);
    release();
    ASSERT_FALSE(planner->patches().empty());
    const float dv = plan()->nodes[0].prograde;
    EXPECT_GT(dv, 50.0f);
    // The vis-viva apoapsis of a circular orbit's prograde burn.
    const double r = periapsis, v = std::sqrt(mu() / r) + dv;
    const double a = 1 / (2 / r - v * v / mu());
    EXPECT_NEAR(planner->patches()[0].apoapsis / (2 * a - r), 1.0, 1e-3);
    EXPECT_GT(planner->patches()[0].apoapsis, apoBefore + 1000.0);
}

TEST_P(ManeuverNodeEditorTest, TheNodeSlidesAlongItsOrbitToThePointUnderThePointer) {
    fly(kRadius + 100000.0, 0.15);
    tap(screenOf(mapPoint(60 * kDeg)));
    ASSERT_EQ(nodeCount(), 1u);
    plan()->nodes[0].prograde = 40; // the burn goes with the node
    frames(2);
    const CameraState cam = camera();
    press(centreOf("NodeGrip"));
    slide(screenOf(mapPoint(100 * kDeg)), 6);
    slide(screenOf(mapPoint(150 * kDeg)), 6);
    // Slightly off the line the node stays on the nearest point of it.
    slide(screenOf(mapPoint(150 * kDeg)) + acrossLine(150 * kDeg) * 20.0f, 3);
    release();
    ASSERT_EQ(nodeCount(), 1u);
    EXPECT_NEAR(plan()->nodes[0].timeToNode, timeFromPeriapsis(150 * kDeg), 0.006 * period());
    EXPECT_EQ(plan()->nodes[0].prograde, 40.0f);
    expectSame(cam, camera());
    // Back across the craft's own place it stops at now: a node is never in the past.
    press(centreOf("NodeGrip"));
    for (int d : {100, 50, 10, -20, -40}) slide(screenOf(mapPoint(d * kDeg)), 4);
    release();
    // (It has counted down for the frames since.)
    EXPECT_GE(plan()->nodes[0].timeToNode, -0.1f);
    EXPECT_LT(plan()->nodes[0].timeToNode, 0.02 * period());
}

TEST_P(ManeuverNodeEditorTest, ATapOnAnotherNodesMarkerSelectsItAndTheHandlesMoveThere) {
    fly(kRadius + 100000.0, 0.15);
    tap(screenOf(mapPoint(200 * kDeg)));
    tap(screenOf(mapPoint(60 * kDeg)));
    ASSERT_EQ(nodeCount(), 2u);
    EXPECT_EQ(planner->selected, 0u) << "the node just added, first in time";
    frames(2);
    EXPECT_LT(Vec2::distance(centreOf("NodeGrip"), screenOf(mapPoint(60 * kDeg))), 1.5f);
    SceneObject* other = find("NodeMarker2");
    ASSERT_TRUE(other && other->activeInHierarchy());
    EXPECT_LT(Vec2::distance(centreOf("NodeMarker2"), screenOf(mapPoint(200 * kDeg))), 1.5f);
    tap(centreOf("NodeMarker2"));
    frames(2);
    EXPECT_EQ(planner->selected, 1u);
    EXPECT_EQ(nodeCount(), 2u);
    EXPECT_LT(Vec2::distance(centreOf("NodeGrip"), screenOf(mapPoint(200 * kDeg))), 1.5f);
    EXPECT_FALSE(find("NodeMarker2")->activeInHierarchy()) << "the selected node shows its grip instead";
}

TEST_P(ManeuverNodeEditorTest, WithoutANodeThePlannerSaysHowToAddOneInATextTheTablesKnow) {
    fly(kRadius + 100000.0, 0.1);
    const std::string hint = find("NodeReadout")->getComponent<ui::Text>()->text;
    std::ifstream in(ZelvarG::GameFolders::contentFolder / "translations" / "base-texts.json", std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    const auto scenes = nlohmann::json::parse(all.str()).at("scenes");
    EXPECT_NE(std::find(scenes.begin(), scenes.end(), hint), scenes.end()) << hint;
    tap(screenOf(mapPoint(45 * kDeg)));
    ASSERT_EQ(nodeCount(), 1u);
    EXPECT_NE(find("NodeReadout")->getComponent<ui::Text>()->text, hint);
    // A craft standing on the ground has no line to tap.
    plan()->nodes.clear();
    flightBody(craft)->totalVelocity = {};
    frames(2);
    EXPECT_EQ(find("NodeReadout")->getComponent<ui::Text>()->text, "");
}

INSTANTIATE_TEST_SUITE_P(Pointers, ManeuverNodeEditorTest, ::testing::Values(Pointer::Finger, Pointer::Mouse),
                         [](const ::testing::TestParamInfo<Pointer>& i) { return i.param == Pointer::Finger ? "Touch" : "Mouse"; });

} // namespace node_editor_test
