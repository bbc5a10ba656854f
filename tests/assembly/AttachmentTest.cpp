/*
 * Checks where a held part would attach and how parts are linked afterwards. FindConnection casts
 * the pointer's ray at the floor and at part faces, snaps the hit to a grid, a cell or a centre,
 * and otherwise tries a magnet around projectedPosition; it leaves its answer in
 * SelectedObjectConnection, sOConnectedTo, hitPoint and hitNormal. Deselect turns that target into
 * a link on both parts, while Select and idDisconnectAll take links away. The fixture keeps the
 * core disabled, so each test sets the pointer, selection and subdivision itself before calling
 * these steps directly.
 */
#include "assembly/AssemblyFixture.h"
#include "engine/LogCapture.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"

using namespace zelvar;
using ZelvarG::RAUCore;
using Conn = ZelvarG::SelectedObjectConnectionTypes;

namespace {

class AttachmentTest : public AssemblyTest {
protected:
    // Reached as the core's child because the preview starts inactive and is switched on and off
    // by the core.
    SceneObject* previewObject() { return scene->find("RAUCore")->child(0); }
    size_t previewVertexCount() {
        auto* f = previewObject()->getComponent<MeshFilter>();
        return f && f->mesh ? f->mesh->vertices().size() : 0;
    }
    // Three indices make one triangle; a preview with no mesh yet counts as zero.
    size_t previewTriangleCount() {
        auto* f = previewObject()->getComponent<MeshFilter>();
        return f && f->mesh ? f->mesh->triangles().size() / 3 : 0;
    }
    /// Vertices of the node's collision mesh whose normal is `n`.
    static size_t verticesFacing(SceneObject* o, Vec3 n) {
        // Normals are compared exactly and in the mesh's own space, so this suits axis-aligned
        // faces and is not affected by the node's scale or rotation. Vertices repeated at a seam
        // are counted each time.
        auto mesh = o->getComponent<MeshCollider>()->sharedMesh();
        return size_t(std::count(mesh->normals().begin(), mesh->normals().end(), n));
    }
};

TEST_F(AttachmentTest, EveryCatalogueColliderReachesItsPartsTopAndBottom) {
    // Attachment and placement take a part's faces to lie at its half extents.
    const auto& list = catalogue();
    for (size_t k = 0; k < list.size(); ++k) {
        SceneObject* p = part(list.part(k)->name, {0, 0, 0});
        SCOPED_TRACE(p->name);
        SceneObject* col = p->child(0);
        // Absolute values fold both sides into one half extent per axis. The part stands at the
        // origin, so world coordinates can be compared directly with its half sizes.
        Vec3 hi{0, 0, 0};
        for (const Vec3& v : col->getComponent<MeshCollider>()->sharedMesh()->vertices()) {
            const Vec3 w = col->transformPoint(v);
            hi = {std::max(hi.x, std::fabs(w.x)), std::max(hi.y, std::fabs(w.y)), std::max(hi.z, std::fabs(w.z))};
        }
        const auto* v = vab(p);
        EXPECT_NEAR(hi.y, v->Height, 1e-3f);
        EXPECT_LE(hi.x, v->Width + 1e-3f);
        // A many-sided outline may fall short of its radius along an axis, so ten per cent is
        // allowed: a half width of 0.625 passes from 0.5625 up. Height gets no such slack, because
        // parts stack on it.
        EXPECT_GE(hi.x, 0.9f * v->Width);
        EXPECT_LE(hi.z, v->Depth + 1e-3f);
        EXPECT_GE(hi.z, 0.9f * v->Depth);
        scene->destroy(p);
    }
}

TEST_F(AttachmentTest, FloorIsAcceptedWithinTenUnitsAndSnapsToWholeUnits) {
    auto* dragged = part("C Fuel Tank", {40, 3, 40});
    // Holding moves the collider to layer 2, and the part is parked far off, so the pointer's ray
    // reaches the floor and not the dragged tank.
    hold(dragged);
    struct Case {
        Vec3 target;
        bool accepted;
        Vec3 snapped;
    };
    placeCamera({0.3f, 6, -5}, {0.3f, 0, 0});
    for (const Case& c : {Case{{2.3f, 0, 0.6f}, true, {2, 0, 1}}, Case{{0.3f, 0, 4.5f}, false, {}}}) {
        SCOPED_TRACE(c.target.z);
        // Guards the premise: from the camera at (0.3, 6, -5) the first target is about 8.45 away
        // and the second about 11.24, on either side of the ten-unit limit.
        ASSERT_NEAR(Vec3::distance(cameraObject->position(), c.target), c.accepted ? 8.45f : 11.24f, 0.2f);
        aimAt(c.target);
        core->FindConnection();
        if (c.accepted) {
            EXPECT_EQ(RAUCore::SelectedObjectConnection, Conn::Face);
            EXPECT_EQ(core->sOConnectedTo.get(), construction);
            // The floor snaps x and z to whole units: 2.3 becomes 2 and 0.6 becomes 1.
            expectVec(core->hitPoint, c.snapped);
            expectVec(core->hitNormal, {0, 1, 0});
            EXPECT_TRUE(previewObject()->activeSelf());
            EXPECT_EQ(previewVertexCount(), verticesFacing(dragged->child(0), {0, -1, 0}))
                << "the dragged tank's own bottom cap";
            // On the floor the preview follows the dragged part; on another part it lies on the
            // target's face instead.
            expectVec(previewObject()->position(), dragged->child(0)->position());
        } else {
            // No other part is in the scene, so once the floor is out of range the magnet has
            // nothing to take either.
            EXPECT_EQ(RAUCore::SelectedObjectConnection, Conn::NoConnection);
            EXPECT_FALSE(core->sOConnectedTo);
        }
    }
}

TEST_F(AttachmentTest, TopFaceSnapsToQuarterGridOfWidePartsAndToCentreOfNarrowOnes) {
    auto* dragged = part("Nose Cone", {40, 3, 40});
    hold(dragged);
    struct Case {
        float width; // the tank resized to it; 0.625 is the catalogue's own
        Vec3 snappedLocal;
    };
    for (const Case& c : {Case{1.5f, {0.25f, 1, 0}}, Case{0.625f, {0, 1, 0}}}) {
        SCOPED_TRACE(c.width);
        auto* target = part("C Fuel Tank", {2, 1, 3});
        vab(target)->AdaptObject(c.width, 1.0f);
        SceneObject* col = target->child(0);
        ASSERT_EQ(col->localScale(), (Vec3{c.width, 1, c.width}));
        placeCamera(target->position() + Vec3{0.5f, 6, -4}, target->position());
        LogCapture log;
        // The quarter grid is in the collider's own space: 0.37 is nearest to 0.25 and -0.12 to 0.
        // On the narrow tank the same aim goes to the centre.
        aimAt(col->transformPoint({0.37f, 1, -0.12f}));
        core->FindConnection();
        EXPECT_EQ(RAUCore::SelectedObjectConnection, Conn::Face);
        EXPECT_EQ(core->sOConnectedTo.get(), target);
        expectVec(col->inverseTransformPoint(core->hitPoint), c.snappedLocal);
        const size_t cap = verticesFacing(col, {0, 1, 0});
        EXPECT_GT(cap, 4u) << "a round cap: no cell grid";
        // The core logs the vertex count of the face it examined, so a single entry shows that the
        // cap was the face used.
        EXPECT_EQ(log.count("ModelRepVertices" + std::to_string(cap)), 1);
        // The preview lies on the examined face.
        expectVec(previewObject()->position(), col->position());
        expectVec(previewObject()->localScale(), col->localScale());
        EXPECT_EQ(previewVertexCount(), cap);
        EXPECT_EQ(previewTriangleCount(), size_t(12)) << "the cap's fan, seam triangle included";
        scene->destroy(target);
        // Destruction is deferred, so without the flush the first tank would still stand where the
        // next one is made.
        scene->flushDestroyed();
    }
}

TEST_F(AttachmentTest, SideFaceSnapsToTheCellUnderThePointer) {
    auto* dragged = part("Nose Cone", {40, 3, 40});
    hold(dragged);
    // The girder's collision box is scaled to 0.3 x 2 x 0.3: its -z face is a tall four-vertex strip.
    auto* target = part("Girder", {0, 2, 0});
    SceneObject* col = target->child(0);
    // Cells are cut only on faces with exactly four vertices, so the cases below depend on this.
    ASSERT_EQ(verticesFacing(col, {0, 0, -1}), 4u);
    placeCamera({1.5f, 2.5f, -6}, {0, 2, 0});
    struct Case {
        int n;
        Vec3 hitLocal, snappedLocal;
        size_t previewVertices;
    };
    // Cells divide the face's local span from -1 to 1. With n = 3 each is 2/3 wide with centres at
    // -2/3, 0 and 2/3, so a hit at (0.5, 0.1) goes to (2/3, 0). With n = 1 the whole face is one
    // cell and its centre is taken.
    const Case cases[] = {
        {1, {0.5f, 0.1f, -1}, {0, 0, -1}, 4},
        {3, {0.5f, 0.1f, -1}, {2.0f / 3, 0, -1}, 8},
        {3, {-0.8f, 0.9f, -1}, {-2.0f / 3, 2.0f / 3, -1}, 8},
        {2, {0.3f, -0.4f, -1}, {0.5f, -0.5f, -1}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        RAUCore::subdivisionQuantity = c.n;
        aimAt(col->transformPoint(c.hitLocal));
        core->FindConnection();
        ASSERT_EQ(core->sOConnectedTo.get(), target);
        expectVec(core->hitNormal, {0, 0, -1});
        expectVec(col->inverseTransformPoint(core->hitPoint), c.snappedLocal);
        // The count is 4 for an undivided face and 8 once a cell is picked out, the same for n = 2
        // as for n = 3.
        EXPECT_EQ(previewVertexCount(), c.previewVertices);
    }

    // A ray straight down the border between two cells (x = 0 in the girder's frame): the later
    // cell in row-then-column order takes it.
    RAUCore::subdivisionQuantity = 2;
    // Looking straight along z at height 2.5, the ray meets the girder at local y (2.5 - 2) / 2 =
    // 0.25, which lies in the upper row, centred at 0.5.
    placeCamera({0, 2.5f, -6}, {0, 2.5f, 0});
    core->pointerPos = {640, 360};
    core->FindConnection();
    ASSERT_EQ(core->sOConnectedTo.get(), target);
    RaycastHit hit;
    const Ray ray = camera->screenPointToRay(core->pointerPos);
    // Repeats the pointer's ray to prove that x is exactly 0. A slight offset would put the hit in
    // one cell only and the tie would go untested.
    ASSERT_TRUE(Physics::raycast(*scene, ray.origin, ray.direction, hit, 25, core->AllowedLayer));
    ASSERT_EQ(col->inverseTransformPoint(hit.point).x, 0.0f) << "the ray meets the border itself";
    expectVec(col->inverseTransformPoint(core->hitPoint), {0.5f, 0.5f, -1});
}

TEST_F(AttachmentTest, AFaceWithoutFourVerticesSnapsToItsVertexCentre) {
    auto* dragged = makePart("Dragged", {40, 3, 40}, 0.5f, 0.5f);
    hold(dragged);
    auto* target = makePart("Tank", {0, 1, 0}, 0.8f, 1, 0, true);
    placeCamera({0.5f, 7, -3}, {0, 2, 0});
    RAUCore::subdivisionQuantity = 3; // no grid on a round cap
    aimAt(target->child(0)->transformPoint({0.3f, 1, 0.2f}));
    core->FindConnection();
    EXPECT_EQ(core->sOConnectedTo.get(), target);
    // The centre of the cap's distinct vertices, not the cell grid; the seam's copy counts once.
    auto mesh = target->child(0)->getComponent<MeshCollider>()->sharedMesh();
    std::vector<Vec3> cap;
    // A vertex counted twice would pull the mean towards the seam, so copies are dropped before
    // averaging.
    for (size_t j = 0; j < mesh->vertices().size(); ++j)
        if (mesh->normals()[j] == Vec3{0, 1, 0} && std::find(cap.begin(), cap.end(), mesh->vertices()[j]) == cap.end())
            cap.push_back(mesh->vertices()[j]);
    ASSERT_GT(cap.size(), 4u);
    Vec3 sum;
    for (const Vec3& v : cap) sum += v;
    expectVec(core->hitPoint, target->child(0)->transformPoint(sum / float(cap.size())), 1e-4f);
    expectVec(core->hitPoint, target->child(0)->transformPoint({0, 1, 0}), 1e-4f);
}

TEST_F(AttachmentTest, GridCellsAreFoundInRowThenColumnOrder) {
    // The -z face of the unit box as the mesh lists it: corners in order around the face.
    const std::vector<Vec3> face{{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}};
    RAUCore::subdivisionQuantity = 2;
    // The mean of the corners identifies a cell whatever order its corners come in.
    auto centre = [](const std::vector<Vec3>& q) { return (q[0] + q[1] + q[2] + q[3]) / 4.0f; };
    struct Case {
        Vec3 hit, cellCentre;
    };
    // With n = 2 the cells run from the upper row to the lower and from -x to +x: (-0.5, 0.5),
    // (0.5, 0.5), (-0.5, -0.5), (0.5, -0.5). A hit on a border lies in several cells and the last
    // of them wins.
    const Case cases[] = {
        {{-0.5f, 0.5f, -1}, {-0.5f, 0.5f, -1}},
        {{0.5f, -0.5f, -1}, {0.5f, -0.5f, -1}},
        {{0.0f, 0.5f, -1}, {0.5f, 0.5f, -1}},   // on the border: the later cell
        {{0.0f, 0.0f, -1}, {0.5f, -0.5f, -1}},  // the centre touches all four: the last one
        {{-1.0f, -1.0f, -1}, {-0.5f, -0.5f, -1}},
    };
    for (const Case& c : cases) {
        auto cell = core->SquareGrid(face, c.hit);
        ASSERT_EQ(cell.size(), 4u);
        expectVec(centre(cell), c.cellCentre);
    }
    auto outside = core->SquareGrid(face, {3, 0, -1});
    EXPECT_EQ(outside, face) << "off the face the whole face comes back";
}

TEST_F(AttachmentTest, SameSideCountsPointsOnTheLine) {
    EXPECT_TRUE(RAUCore::SameSide({0, 1, 0}, {5, 2, 0}, {0, 0, 0}, {1, 0, 0}));
    EXPECT_FALSE(RAUCore::SameSide({0, 1, 0}, {5, -2, 0}, {0, 0, 0}, {1, 0, 0}));
    // The first point lies on the line itself, so it counts as being on either side. This is why a
    // quadrilateral includes its edges, as at (2, 1, 0) below, and why a border hit can belong to
    // two cells.
    EXPECT_TRUE(RAUCore::SameSide({3, 0, 0}, {5, -2, 0}, {0, 0, 0}, {1, 0, 0}));
    const std::vector<Vec3> q{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    EXPECT_TRUE(RAUCore::pointIsInsideQuadrilateral(q, {1, 1, 0}));
    EXPECT_TRUE(RAUCore::pointIsInsideQuadrilateral(q, {2, 1, 0}));
    EXPECT_FALSE(RAUCore::pointIsInsideQuadrilateral(q, {2.01f, 1, 0}));
    EXPECT_FALSE(RAUCore::pointIsInsideQuadrilateral(q, {1, -0.01f, 0}));
}

TEST_F(AttachmentTest, MagnetPicksTheLastPartWhoseTopIsWithinOneUnit) {
    placeCamera({0, 5, -40}, {0, 5, 0}); // the pointer ray meets nothing within 25 units
    core->pointerPos = {640, 360};
    auto* dragged = part("Nose Cone", {9, 9, 9}); // half height 0.5
    hold(dragged);
    auto* first = part("C Fuel Tank", {0, 0, 0});     // top at y 1, bottom at -1
    auto* second = part("N Fuel Tank", {0.5f, 0.45f, 0}); // top at y 1.2
    part("Girder", {0, 0.2f, 1.1f});                  // top 1.1 away
    // Made last and close to the dragged part's bottom, so only its layer keeps it from being
    // chosen.
    auto* held = part("Structural Cylinder", {0, 0.95f, 0});
    held->child(0)->setLayer(2); // moving with the dragged part: never a target
    core->projectedPosition = {0, 1.7f, 0}; // the dragged part's bottom at y 1.2
    core->FindConnection();
    EXPECT_EQ(RAUCore::SelectedObjectConnection, Conn::Magnet);
    // From the bottom at (0, 1.2, 0) the first tank's top is 0.2 away and the second's 0.5. Both
    // are within reach, and the later part wins although it is farther.
    EXPECT_EQ(core->sOConnectedTo.get(), second);
    expectVec(core->hitPoint, {0.5f, 1.2f, 0});
    expectVec(core->hitNormal, {0, 1, 0});
    // The magnet works from part positions and examines no face, so there is no face to preview.
    EXPECT_FALSE(previewObject()->activeSelf());

    // Its top near a part's bottom attaches below that part.
    core->projectedPosition = {-0.5f, -1.6f, 0};
    core->FindConnection();
    EXPECT_EQ(core->sOConnectedTo.get(), first);
    expectVec(core->hitPoint, {0, -1, 0});
    expectVec(core->hitNormal, {0, -1, 0});

    // Turned upside down its top and bottom swap: the bottom is now at y 1.1, over both tanks.
    dragged->setEulerAngles({0, 0, 180});
    core->projectedPosition = {0.5f, 0.6f, 0};
    core->FindConnection();
    EXPECT_EQ(RAUCore::SelectedObjectConnection, Conn::Magnet);
    EXPECT_EQ(core->sOConnectedTo.get(), second);
    expectVec(core->hitNormal, {0, 1, 0});
    dragged->setEulerAngles({0, 0, 0});

    core->projectedPosition = {5, 5, 5};
    core->FindConnection();
    EXPECT_EQ(RAUCore::SelectedObjectConnection, Conn::NoConnection);
    EXPECT_FALSE(core->sOConnectedTo);
    core->Deselect(); // released in the open: no link
    EXPECT_TRUE(vab(dragged)->id_connected.empty());
    EXPECT_TRUE(linksConsistent());
}

TEST_F(AttachmentTest, ARayOnTheDraggedPartItselfIsNoAttachment) {
    auto* dragged = part("C Fuel Tank", {0, 1, 0});
    // Set directly and not through hold(), which would move the collider to layer 2 and let the
    // ray pass through.
    RAUCore::SelectedObject = dragged; // still on layer 13, so the ray meets it
    placeCamera({0, 1, -6}, {0, 1, 0});
    aimAt({0, 1, -1});
    // Far from everything, so the magnet cannot supply a connection and hide the result of the
    // ray.
    core->projectedPosition = {30, 30, 30};
    core->FindConnection();
    EXPECT_EQ(RAUCore::SelectedObjectConnection, Conn::NoConnection);
}

TEST_F(AttachmentTest, LinksStaySymmetricThroughPickUpsReleasesAndDisconnections) {
    std::vector<SceneObject*> parts;
    const char* kinds[] = {"C Fuel Tank", "Lifter Engine", "Stage Separator", "Nose Cone", "Fin", "Solid Booster Casing"};
    for (int i = 0; i < 6; ++i) parts.push_back(part(kinds[i], {float(i) * 3, 1, 0}));
    // A release on the same target twice leaves one link each side.
    for (int k = 0; k < 2; ++k) {
        // Selection and target are set by hand, so Deselect's linking is tested apart from the
        // search for a target.
        RAUCore::SelectedObject = parts[0];
        core->sOConnectedTo = parts[1];
        core->Deselect();
    }
    EXPECT_EQ(vab(parts[0])->id_connected, std::vector<int>{vab(parts[1])->id});
    EXPECT_EQ(vab(parts[1])->id_connected, std::vector<int>{vab(parts[0])->id});
    // No self link, and the floor links nothing.
    RAUCore::SelectedObject = parts[2];
    core->sOConnectedTo = parts[2];
    core->Deselect();
    RAUCore::SelectedObject = parts[2];
    core->sOConnectedTo = construction;
    core->Deselect();
    EXPECT_TRUE(vab(parts[2])->id_connected.empty());
    // Three neighbours, then a pick-up in the build tool unlinks them all at once.
    for (int n : {3, 4, 5}) {
        RAUCore::SelectedObject = parts[n];
        core->sOConnectedTo = parts[2];
        core->Deselect();
    }
    ASSERT_EQ(vab(parts[2])->id_connected.size(), 3u);
    // Picking a part up must clean the neighbours' lists as well as its own, or they would keep
    // naming a part that has been taken away.
    core->Select(parts[2]);
    EXPECT_TRUE(vab(parts[2])->id_connected.empty());
    for (int n : {3, 4, 5}) EXPECT_TRUE(vab(parts[n])->id_connected.empty());
    EXPECT_EQ(parts[2]->child(0)->layer(), 2);
    core->Deselect();
    EXPECT_EQ(parts[2]->child(0)->layer(), 13);
    EXPECT_TRUE(linksConsistent());

    // A long random run of pick-ups, releases on any target, and disconnections.
    Random::seed(11);
    for (int step = 0; step < 300; ++step) {
        SceneObject* a = parts[size_t(Random::rangeInt(0, 6))];
        // Values 0 to 5 choose a part as target, which may be the held one itself, 6 chooses the
        // floor, and anything above disconnects before the release.
        int choice = Random::rangeInt(0, 8);
        RAUCore::SelectType = Random::rangeInt(0, 2) ? ZelvarG::SelectTypes::Group : ZelvarG::SelectTypes::Single;
        core->Select(a);
        if (choice < 6) core->sOConnectedTo = parts[size_t(choice)];
        else if (choice == 6) core->sOConnectedTo = construction;
        else core->idDisconnectAll();
        core->Deselect();
        ASSERT_TRUE(linksConsistent()) << "step " << step;
        // Each release must put every collider back on the part layer, including those that moved
        // along in a group, or later rays would pass through them.
        for (auto* p : parts) ASSERT_EQ(p->child(0)->layer(), 13);
    }
}

TEST_F(AttachmentTest, DisconnectingSkipsIdsNoPartCarries) {
    auto* a = makePart("A", {0, 1, 0}, 1, 1);
    auto* b = makePart("B", {3, 1, 0}, 1, 1);
    // A carries id 1 and B id 2, so 42 and 7 belong to no part. Disconnecting A empties its whole
    // list but removes only A's own id from B, which is why 7 remains there.
    vab(a)->id_connected = {42, vab(b)->id};
    vab(b)->id_connected = {vab(a)->id, 7};
    RAUCore::SelectedObject = a;
    core->idDisconnectAll();
    EXPECT_TRUE(vab(a)->id_connected.empty());
    EXPECT_EQ(vab(b)->id_connected, std::vector<int>{7});
}

} // namespace
