// The pieces of flying a maneuver node that need no flight: the node's frame both ways, the
// countdown text, the warp steps toward the node and where the burn marker goes on the screen.
#include "engine/core/CoreFixture.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Quat.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "flight/TrajectoryPrediction.h"
#include "flightui/BurnMarker.h"
#include "flightui/ManeuverBurn.h"
#include "flightui/WarpToNode.h"

#include <gtest/gtest.h>

namespace {

using ZelvarG::BurnMarker;
using ZelvarG::ManeuverBurn;
using ZelvarG::ManeuverNode;
using ZelvarG::TrajectoryPrediction;
using ZelvarG::WarpToNode;
using zelvar::DVec3;
using zelvar::Vec2;
using zelvar::Vec3;

// Runs a round trip: burnVector turns prograde, normal and radial parts into a world vector, and
// Components must recover the same three parts from that vector. Two of the orbits have a velocity
// that is not at right angles to the radius, so a frame that takes the radius itself as its radial
// axis would fail there.
TEST(NodeFlightPiecesTest, ComponentsAreTheInverseOfTheBurnVectorInAnyOrbitFrame) {
    const struct {
        const char* what;
        DVec3 r, v;
    } orbits[] = {{"circular in x-y", {0, 737100, 0}, {2324, 0, 0}},
                  {"climbing, tilted", {400000, 600000, 120000}, {-1500, 900, 700}},
                  {"falling, retrograde", {-700000, 10000, 0}, {300, -2900, 5}}};
    const double parts[][3] = {{866, 0, 0}, {-120, 35, 0}, {0, 0, -50}, {12.5, -7, 3.25}};
    for (const auto& o : orbits)
        for (const auto& c : parts) {
            SCOPED_TRACE(testing::Message() << o.what << " " << c[0] << " " << c[1] << " " << c[2]);
            const DVec3 b = TrajectoryPrediction::burnVector(o.r, o.v, c[0], c[1], c[2]);
            // Equal lengths mean the frame neither stretches nor skews: its axes must be unit
            // vectors at right angles. For the parts 12.5, -7 and 3.25 the length is
            // sqrt(215.8125), about 14.69.
            EXPECT_NEAR(b.magnitude(), std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]), 1e-6);
            ManeuverNode n;
            ManeuverBurn::Components(o.r, o.v, b, n);
            EXPECT_NEAR(n.prograde, c[0], 1e-3);
            EXPECT_NEAR(n.normal, c[1], 1e-3);
            EXPECT_NEAR(n.radial, c[2], 1e-3);
        }
}

TEST(NodeFlightPiecesTest, TheNodesBurnIsTakenInTheFrameOfTheOrbitAtItsTime) {
    // A quarter of a circular orbit ahead, prograde is where the radius points now.
    const double mu = 3.986e12, r = 737100, v = std::sqrt(mu / r), period = 2 * 3.14159265358979 * r / v;
    ManeuverNode n;
    // With v about 2325 m/s the period is about 1992 s, so the node lies some 498 s ahead.
    // Rounding that to float moves the craft by centimetres, far inside the 100 m allowed below.
    n.timeToNode = float(period / 4);
    n.prograde = 100;
    DVec3 rAt, vAt;
    // The craft starts at +y moving along +x, so a quarter turn later it is at +x moving along −y,
    // and 100 prograde becomes (0, −100, 0). Using the present frame instead would give (100, 0,
    // 0).
    const DVec3 b = ManeuverBurn::NodeBurn(mu, {0, r, 0}, {v, 0, 0}, n, rAt, vAt);
    EXPECT_NEAR(rAt.x, r, 100.0);
    EXPECT_NEAR(b.y, -100.0, 0.05) << "moving down (−y) a quarter orbit on from the top";
    EXPECT_NEAR(b.magnitude(), 100.0, 1e-6);
}

TEST(NodeFlightPiecesTest, TheCountdownReadsMinusBeforeTheNodeAndPlusAfter) {
    // Fractions of a second are not shown, and units below the leading one are padded to two
    // digits: 3725.4 s is 1 h, 2 min and 5 s. A negative input means the node has passed, so the
    // sign in the text flips to plus.
    const struct {
        double s;
        const char* text;
    } cases[] = {{65, "T-1m 05s"}, {3725.4, "T-1h 02m 05s"}, {0.4, "T-0s"}, {-12, "T+12s"}, {-61, "T+1m 01s"}};
    for (const auto& c : cases) EXPECT_EQ(ManeuverBurn::Countdown(c.s), c.text) << c.s;
}

TEST(NodeFlightPiecesTest, WarpTowardTheNodeTakesTheLargestStepWhoseFramesFitBeforeTheStop) {
    // At 0.02 s a frame and three frames of margin each step needs factor × 0.06 s.
    const struct {
        // The pairs bracket the thresholds: 60 s for step 5 is 1000 × 0.06, 6 s for step 4 is 100
        // × 0.06, 0.6 s for step 3 is 10 × 0.06. Step 0 is the fallback, also when no time is left
        // or the stop has passed.
        double left;
        int step;
    } cases[] = {{1e5, 5}, {60.01, 5}, {59.9, 4}, {6.01, 4}, {5.9, 3}, {0.61, 3}, {0.59, 2},
                 {0.31, 2}, {0.29, 1}, {0.19, 1}, {0.17, 0}, {0, 0}, {-5, 0}};
    for (const auto& c : cases) EXPECT_EQ(WarpToNode::StepFor(c.left, 0.02, 3), c.step) << c.left << " s left";
}

class BurnMarkerTest : public CoreTest {};

TEST_F(BurnMarkerTest, TheMarkerSitsWhereTheBurnPointsOrOnTheEdgeTowardIt) {
    // The screen size is static state shared with other tests, so it is set before anything is
    // projected and reset at the end. The area is inset by 40 pixels on every side, which puts its
    // centre on the screen's centre (640, 360).
    zelvar::Screen::width = 1280;
    zelvar::Screen::height = 720;
    zelvar::SceneObject* eye = scene->createObject("Eye");
    auto* cam = eye->addComponent<zelvar::Camera>();
    cam->fieldOfView = 60;
    // The eye stands away from the origin on purpose: the burn is a direction, so a marker that
    // treated it as a world point would miss the centre.
    eye->setPosition({5, -3, 100});
    // The yaw also carries the camera's right from +x to −z, which is why a negative z in the
    // cases below means right.
    eye->setRotation(zelvar::Quat::euler(0, 90, 0)); // looking along +x
    const zelvar::Rect area(40, 40, 1200, 640);
    const Vec2 centre = area.center();
    const struct {
        const char* what;
        Vec3 dir;
        bool inView;
        int side; // 0 centre, 1 right edge, 2 left edge, 3 bottom edge, 4 right of centre in view
    } cases[] = {{"ahead", {1, 0, 0}, true, 0},         {"a little to the right", {1, 0, -0.2f}, true, 4},
                 {"off to the right", {0.2f, 0, -1}, false, 1}, {"behind, to the left", {-1, 0, 0.3f}, false, 2},
                 {"straight behind", {-1, 0, 0}, false, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Vec2 p;
        EXPECT_EQ(BurnMarker::ScreenPoint(*cam, c.dir, area, p), c.inView);
        switch (c.side) {
        case 0: EXPECT_LT((p - centre).magnitude(), 0.5f); break;
        case 1: EXPECT_NEAR(p.x, area.xMax(), 0.5f); break;
        case 2: EXPECT_NEAR(p.x, area.x, 0.5f); break;
        // A burn straight behind has no left or right to lean to, so the marker must settle at the
        // middle of the bottom edge. The bottom is area.y because screen y grows upward.
        case 3:
            EXPECT_NEAR(p.y, area.y, 0.5f);
            EXPECT_NEAR(p.x, centre.x, 0.5f);
            break;
        // The offset is 0.2 / tan 30°, about 0.35 of a half screen. Even against the 360-pixel
        // half height that is some 125 pixels, well beyond the 50 asked for.
        case 4:
            EXPECT_GT(p.x, centre.x + 50);
            EXPECT_NEAR(p.y, centre.y, 0.5f);
            break;
        }
        EXPECT_TRUE(p.x >= area.x - 0.5f && p.x <= area.xMax() + 0.5f && p.y >= area.y - 0.5f && p.y <= area.yMax() + 0.5f);
    }
    zelvar::Screen::resetStatics();
}

} // namespace
