#include "assembly/AssemblyFixture.h"
#include "assembly/Pipe.h"
#include "partbehaviours/pipeManager.h"
#include "engine/LogCapture.h"

using namespace zelvar;
using ZelvarG::RAUCore;
using Conn = ZelvarG::SelectedObjectConnectionTypes;

namespace {

class PlacementTest : public AssemblyTest {
protected:
    void SetUp() override {
        AssemblyTest::SetUp();
        target = part("C Fuel Tank", {0, 5, 0}); // caps at y 4 and 6
        girder = part("Girder", {3, 5, 0});      // flat sides, +x face at x 3.15
        dragged = part("Fin", {30, 3, 30});      // half extents: Width 0.03, Height 0.3, Depth 0.4
        hold(dragged);
        core->oSInitPos = 6;
    }
    /// One drag frame aimed at a world point on the target's surface.
    void dragTo(Vec3 cameraPos, Vec3 onTarget) {
        placeCamera(cameraPos, onTarget);
        aimAt(onTarget);
        core->FindConnection();
        core->MoveObject();
    }
    SceneObject* target = nullptr;
    SceneObject* girder = nullptr;
    SceneObject* dragged = nullptr;
};

TEST_F(PlacementTest, PartTurnsItsChosenAxisIntoTheFaceAndStandsOffByTheMatchingHalfExtent) {
    struct Case {
        const char* name;
        Vec3 axis;           // targetPartRotation
        SceneObject* onto;
        Vec3 camera, onFace; // what the pointer ray hits
        Vec3 centre, up;     // where the part ends and where its +y points
        Vec3 forward{};      // its +z after the heading fix, where the case pins it
    };
    const Case cases[] = {
        {"under", {0, 1, 0}, target, {0.2f, 1, -3}, {0.1f, 4, 0.2f}, {0, 3.7f, 0}, {0, 1, 0}, {0, 0, -1}},
        {"beside", {0, 1, 0}, girder, {7, 5.2f, -2}, {3.15f, 5.2f, 0.05f}, {3.45f, 5, 0}, {-1, 0, 0}, {0, -1, 0}},
        {"on top", {0, 1, 0}, target, {0.3f, 9, -3}, {0.1f, 6, 0.2f}, {0, 6.3f, 0}, {0, -1, 0}},
        {"under, axis -z", {0, 0, -1}, target, {0.2f, 1, -3}, {0.1f, 4, 0.2f}, {0, 3.6f, 0}, {0, 0, 1}, {0, 1, 0}},
        {"under, axis reversed", {0, -1, 0}, target, {0.2f, 1, -3}, {0.1f, 4, 0.2f}, {0, 3.7f, 0}, {0, -1, 0}},
        {"beside, axis -x", {-1, 0, 0}, girder, {7, 5.2f, -2}, {3.15f, 5.2f, 0.05f}, {3.18f, 5, 0}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core->targetPartRotation = c.axis;
        dragTo(c.camera, c.onFace);
        ASSERT_EQ(RAUCore::SelectedObjectConnection, Conn::Face);
        ASSERT_EQ(core->sOConnectedTo.get(), c.onto);
        expectVec(dragged->position(), c.centre);
        expectVec(dragged->up(), c.up, 1e-3f);
        if (c.forward != Vec3::zero()) expectVec(dragged->forward(), c.forward, 1e-3f);
    }
    // After the buttons: the axis cycled once from the default is -z, reversed it is +z.
    core->targetPartRotation = {0, 1, 0};
    core->SetPartAxis();
    core->SetPartDirection();
    dragTo({0.2f, 1, -3}, {0.1f, 4, 0.2f});
    expectVec(dragged->position(), {0, 3.6f, 0});
    expectVec(dragged->up(), {0, 0, -1}, 1e-3f);
}

TEST_F(PlacementTest, OnTheRoundSideOfATankThePartStandsOffAlongTheFacetNormal) {
    // A smooth side shares no vertex normal with the facet the ray meets: the ray's own point stays.
    dragTo({-4, 5.3f, -1}, {-0.6f, 5.3f, -0.1f});
    ASSERT_EQ(core->sOConnectedTo.get(), target);
    const Vec3 n = core->hitNormal;
    EXPECT_NEAR(n.y, 0.0f, 1e-5f);
    EXPECT_NEAR(n.magnitude(), 1.0f, 1e-5f);
    EXPECT_LT(n.x, -0.8f);
    const Vec3 onSide = core->hitPoint;
    EXPECT_NEAR(onSide.y, 5.3f, 1e-3f);
    expectVec(dragged->position(), onSide + n * 0.3f);
    expectVec(dragged->up(), -n, 1e-3f);
}

TEST_F(PlacementTest, OrientationButtonsCycleAndReverseTheAxis) {
    struct Case {
        Vec3 from, next;
    };
    for (const Case& c : {Case{{0, 1, 0}, {0, 0, -1}}, Case{{0, 0, -1}, {-1, 0, 0}}, Case{{-1, 0, 0}, {0, 1, 0}},
                          Case{{0, -1, 0}, {0, 0, -1}}, Case{{0, 0, 1}, {-1, 0, 0}}, Case{{1, 0, 0}, {0, 1, 0}}}) {
        core->targetPartRotation = c.from;
        core->SetPartAxis();
        expectVec(core->targetPartRotation, c.next, 0);
    }
    core->targetPartRotation = {0, 0, -1};
    core->SetPartDirection();
    expectVec(core->targetPartRotation, {0, 0, 1}, 0);
}

TEST_F(PlacementTest, FixedRotationPartStaysUprightOnASideFace) {
    // The booster casing is the catalogue's part with a fixed connect rotation.
    scene->destroy(dragged);
    scene->flushDestroyed();
    dragged = part("Solid Booster Casing", {30, 3, 30});
    ASSERT_TRUE(vab(dragged)->fixedConnectRotation);
    hold(dragged);
    dragTo({7, 5.2f, -2}, {3.15f, 5.2f, 0.05f});
    expectVec(dragged->position(), {3.15f + vab(dragged)->Depth, 5, 0}); // Depth away from the face
    expectVec(dragged->up(), {0, 1, 0}, 1e-3f);
    // On a horizontal face the free rule still applies.
    dragTo({0.2f, 1, -3}, {0.1f, 4, 0.2f});
    expectVec(dragged->position(), {0, 4 - vab(dragged)->Height, 0});
    expectVec(dragged->up(), {0, 1, 0}, 1e-3f);
}

TEST_F(PlacementTest, MagnetAttachmentStandsAlongTheAxis) {
    placeCamera({0, 5, -60}, {0, 5, 0});
    struct Case {
        Vec3 axis, up;
    };
    for (const Case& c : {Case{{0, 1, 0}, {0, 1, 0}}, Case{{0, 0, -1}, {0, 0, -1}}}) {
        core->targetPartRotation = c.axis;
        RAUCore::SelectedObjectConnection = Conn::Magnet;
        core->hitPoint = {0, 6, 0};
        core->hitNormal = {0, 1, 0};
        core->MoveObject();
        expectVec(dragged->position(), Vec3{0, 6, 0} + Vec3{0, 1, 0} * (c.axis.z != 0 ? 0.4f : 0.3f));
        expectVec(dragged->up(), c.up, 1e-3f);
    }
}

TEST_F(PlacementTest, FreePartFollowsThePointerOnTheGridOrOnTheCentreLine) {
    placeCamera({0, 4, -8}, {0, 3, 0});
    RAUCore::SelectedObjectConnection = Conn::NoConnection;
    struct Case {
        Vec3 pointer, expected;
    };
    // |x| + |z| of 1.9 stays unsnapped on the centre line; 2.1 snaps all three coordinates.
    for (const Case& c : {Case{{1.0f, 3.33f, 0.9f}, {0, 3.33f, 0}}, Case{{1.13f, 3.33f, 0.97f}, {1.2f, 3.4f, 1.0f}}}) {
        Vec3 s = camera->worldToScreenPoint(c.pointer);
        core->pointerPos = {s.x, s.y};
        RAUCore::oSInitPos = s.z;
        core->MoveObject();
        expectVec(dragged->position(), c.expected, 1e-3f);
        expectVec(core->projectedPosition, c.expected, 1e-3f);
        expectVec(dragged->up(), {0, 1, 0}, 1e-3f);
    }
}

TEST_F(PlacementTest, RoundVectorSnapsToTheFifthsWithTiesToEven) {
    expectVec(RAUCore::RoundVector({0.5f, 1.5f, -1.5f}), {0.4f, 1.6f, -1.6f}, 1e-6f);
    expectVec(RAUCore::RoundVector({0.09f, 0.11f, -0.31f}), {0, 0.2f, -0.4f}, 1e-6f);
}

TEST_F(PlacementTest, HeadingFixLogsTheNormalAngle) {
    LogCapture log;
    dragTo({7, 5.2f, -2}, {3.15f, 5.2f, 0.05f});
    EXPECT_EQ(log.count("hitNormal 90"), 1);
}

TEST_F(PlacementTest, GroupMovesCarryTheSection) {
    auto* a = part("C Fuel Tank", {10, 1, 0});
    auto* b = part("Stage Separator", {10, 2.06f, 0});
    auto* c = part("Solid Booster Casing", {11, 1, 0});
    auto* lone = part("Nose Cone", {-10, 1, 0});
    vab(a)->id_connected = {vab(b)->id, vab(c)->id};
    vab(b)->id_connected = {vab(a)->id};
    vab(c)->id_connected = {vab(a)->id};
    core->Deselect(); // drop the fixture's part
    RAUCore::SelectType = ZelvarG::SelectTypes::Group;
    core->Select(b);
    ASSERT_EQ(core->SelectedGroupObjects.size(), 2u);
    for (auto* p : {a, b, c}) EXPECT_EQ(p->child(0)->layer(), 2);
    EXPECT_EQ(vab(a)->id_connected.size(), 2u) << "group selection unlinks nothing";

    placeCamera({0, 4, -8}, {0, 3, 0});
    Vec3 s = camera->worldToScreenPoint({5.13f, 3.07f, 2.02f});
    core->pointerPos = {s.x, s.y};
    RAUCore::oSInitPos = s.z;
    core->MoveObject();
    expectVec(b->position(), {5.2f, 3.0f, 2.0f}, 1e-3f);
    expectVec(a->position(), {5.2f, 1.94f, 2.0f}, 1e-3f);
    expectVec(c->position(), {6.2f, 1.94f, 2.0f}, 1e-3f);
    // The magnet search skips the carried section: the tank under the separator is no target.
    core->FindConnection();
    EXPECT_EQ(RAUCore::SelectedObjectConnection, Conn::NoConnection);
    EXPECT_FALSE(core->sOConnectedTo);
    core->Deselect();
    for (auto* p : {a, b, c}) EXPECT_EQ(p->child(0)->layer(), 13);

    core->Select(lone);
    EXPECT_TRUE(core->SelectedGroupObjects.empty());
    RAUCore::oSInitPos = s.z; // the release cleared it
    core->MoveObject();
    expectVec(lone->position(), {5.2f, 3.0f, 2.0f}, 1e-3f);
    expectVec(b->position(), {5.2f, 3.0f, 2.0f}, 1e-3f);
}

} // namespace

namespace {

TEST_F(PlacementTest, PlacementRedrawsThePipesOfTheMovedPart) {
    // Hand-made pair, so the pipe ends are where this test puts them.
    core->Deselect();
    target = makePart("Feeder target", {0, 5, 0}, 1, 1);
    scene->destroy(girder);
    scene->destroy(scene->find("Construction/C Fuel Tank"));
    scene->flushDestroyed();
    dragged = makePart("Feeder", {30, 3, 30}, 0.3f, 0.5f, 0.7f);
    hold(dragged);
    // The dragged part feeds the target through a pipe: outlet 0 to inlet 0.
    dragged->setActive(false);
    scene->createObject("pipes", dragged);
    auto* out = dragged->addComponent<ZelvarG::pipeManager>();
    out->originPipe = {{0, 0.5f, 0}};
    dragged->setActive(true);
    target->setActive(false);
    auto* in = target->addComponent<ZelvarG::pipeManager>();
    in->endPipe = {{0, -1, 0.5f}};
    target->setActive(true);
    out->originPipeEnd_id = {vab(target)->id};
    out->originPipeEnd_pipemanager_id = {0};
    in->endPipeOrigin_id = {vab(dragged)->id};
    in->endPipeOrigin_pipemanager_id = {0};
    ZelvarG::Pipe* tube = out->pipeConstructor[0].get();
    ASSERT_TRUE(tube);
    dragTo({0.2f, 1, -3}, {0.1f, 4, 0.2f});
    expectVec(tube->PointB, dragged->inverseTransformPoint(target->transformPoint({0, -1, 0.5f})));
}

} // namespace
