/*
 * Checks that pipe tubes are redrawn between the right points when parts move, and that
 * connections recorded on one side only are left undrawn. SetUp wires three parts so that two of
 * them feed the third, and the tests then call the redraw for one part id or for the whole scene.
 * A tube belongs to the part with the outlet and its points are in that part's frame, so every
 * expected end is the inlet's world point converted back into the owner's frame.
 */
#include "assembly/Pipe.h"
#include "craft/Utility.h"
#include "engine/render/MeshFilter.h"
#include "partbehaviours/PartFixture.h"

#include <gtest/gtest.h>

using namespace zelvar;
using ZelvarG::pipeManager;
using UtilityOps = ZelvarG::Utility::Utility;

namespace {

// Part b only receives, through both of its inlets; its own outlet stays free as a counter-example
// that must never get a mesh.
class PipeRedrawTest : public PartTest {
protected:
    void SetUp() override {
        PartTest::SetUp();
        // Outlet 0 of part 5 feeds inlet 1 of part 7; part 9 feeds inlet 0 of part 7.
        a = makePart({.id = 5, .dryMass = 2.0f, .tank = false, .outlets = {{0, 0.5f, 0}}});
        b = makePart({.id = 7, .tank = false, .outlets = {{0, 1, 0}}, .inlets = {{0, -1, 0}, {0.5f, -1, 0}}});
        c = makePart({.id = 9, .tank = false, .outlets = {{0.2f, 0, 0}}});
        a->object()->setPosition({0, 0, 0});
        b->object()->setPosition({3, 0, 0});
        c->object()->setPosition({0, 0, 4});
        connect(a, 5, 0, b, 7, 1);
        connect(c, 9, 0, b, 7, 0);
    }
    // Records a connection on both sides, as the redraw requires. For connect(a, 5, 0, b, 7, 1),
    // a's outlet 0 stores part 7 and inlet 1, and b's inlet 1 stores part 5 and outlet 0. The
    // fields named pipemanager_id thus hold an end's index, not a part id. The lists must already
    // be long enough.
    static void connect(pipeManager* from, int fromId, int outlet, pipeManager* to, int toId, int inlet) {
        from->originPipeEnd_id[size_t(outlet)] = toId;
        from->originPipeEnd_pipemanager_id[size_t(outlet)] = inlet;
        to->endPipeOrigin_id[size_t(inlet)] = fromId;
        to->endPipeOrigin_pipemanager_id[size_t(inlet)] = outlet;
    }
    // The tube stays owned by the pipe manager; callers only borrow the pointer.
    static ZelvarG::Pipe* tube(pipeManager* pm, int i) { return pm->pipeConstructor[size_t(i)].get(); }
    /// Where a tube must end: the inlet's world point in the owning part's frame.
    static Vec3 inletIn(pipeManager* owner, pipeManager* to, int inlet) {
        return owner->object()->inverseTransformPoint(to->object()->transformPoint(to->endPipe[size_t(inlet)]));
    }
    static void expectNear(Vec3 a, Vec3 b) {
        EXPECT_NEAR(a.x, b.x, 1e-4f);
        EXPECT_NEAR(a.y, b.y, 1e-4f);
        EXPECT_NEAR(a.z, b.z, 1e-4f);
    }
    pipeManager *a = nullptr, *b = nullptr, *c = nullptr;
};

// Part 7 moves but owns neither tube, so redrawing it has to find the feeders through its inlets
// and update tubes that belong to a and c.
TEST_F(PipeRedrawTest, MovingAPartRedrawsTheTubesLeavingAndReachingIt) {
    b->object()->setPosition({3, 2, 1});
    b->object()->setEulerAngles({0, 90, 0});
    UtilityOps::updatePipe(7, *scene);
    expectNear(tube(a, 0)->PointB, inletIn(a, b, 1));
    expectNear(tube(c, 0)->PointB, inletIn(c, b, 0));
    ASSERT_TRUE(tube(a, 0)->pipeMeshFilter->mesh);
    EXPECT_EQ(tube(a, 0)->pipeMeshFilter->mesh->vertices().size(), 12u);
    // The owning part takes the tube's mass: length x radius x Mass.
    const float length = Vec3::distance(tube(a, 0)->PointA, tube(a, 0)->PointB);
    // The part's mass is expected to be this product and nothing more. A tube 4 units long would
    // give 4 x 0.15 x 2 = 1.2.
    EXPECT_NEAR(part(a).actualMass, length * 0.15f * 2.0f, 1e-4f);
    EXPECT_FALSE(tube(b, 0)->pipeMeshFilter->mesh) << "b's own outlet is not connected";

    // Now the owner moves and the inlet stays. PointB is relative to the owner, so it must change
    // even though its world point did not.
    a->object()->setPosition({-2, 1, 0});
    UtilityOps::updatePipe(5, *scene);
    expectNear(tube(a, 0)->PointB, inletIn(a, b, 1));
}

// Part a still says that it feeds inlet 1 of part 7, but that inlet names 42. The two sides
// disagree, so no tube is drawn.
TEST_F(PipeRedrawTest, HalfRecordedOrOrphanedConnectionsAreNotDrawn) {
    b->endPipeOrigin_id[1] = 42; // the inlet names another feeder
    UtilityOps::updatePipe(5, *scene);
    EXPECT_FALSE(tube(a, 0)->pipeMeshFilter->mesh);
    scene->destroy(c->object());
    // Lets the destruction finish, so that id 9 no longer belongs to any part.
    frames(1);
    UtilityOps::updatePipe(7, *scene); // the feeder of inlet 0 is gone: skipped
    // No part has id 123; the call has to pass without effect.
    UtilityOps::updatePipe(123, *scene);
    EXPECT_FALSE(tube(a, 0)->pipeMeshFilter->mesh);
}

// Draws all tubes in one call with nothing moved. With unrotated parts, b at (3, 0, 0) has inlet 1
// at (3.5, -1, 0), which is also its place in a's frame; inlet 0 at (3, -1, 0) becomes (3, -1, -4)
// for c.
TEST_F(PipeRedrawTest, ConnectPipesDrawsEveryConnectedTubeFromItsOutlet) {
    UtilityOps::connectPipes(*scene);
    expectNear(tube(a, 0)->PointB, inletIn(a, b, 1));
    expectNear(tube(c, 0)->PointB, inletIn(c, b, 0));
    EXPECT_TRUE(tube(a, 0)->pipeMeshFilter->mesh);
    EXPECT_TRUE(tube(c, 0)->pipeMeshFilter->mesh);
    EXPECT_FALSE(tube(b, 0)->pipeMeshFilter->mesh);
}

} // namespace
